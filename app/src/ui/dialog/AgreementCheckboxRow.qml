import QtQuick
import Stelo

// One statement of the agreement dialog: a tick box and the sentence, with the document's link
// where the language puts the document's name. A click on the link opens the document and leaves
// the tick; a click anywhere else flips it.
MouseArea {
    id: row

    property bool checked: false
    property string leadText
    property string linkText
    property string tailText
    property string linkUrl

    signal toggled

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight
    cursorShape: Qt.PointingHandCursor
    Accessible.role: Accessible.CheckBox
    Accessible.name: leadText + linkText + tailText
    Accessible.checked: checked
    onClicked: row.toggled()

    Row {
        id: content
        spacing: Units.dp(12)

        Rectangle {
            objectName: "tickBox"
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(28)
            height: Units.dp(28)
            radius: Units.dp(4)
            border.width: Units.dp(2)
            border.color: row.checked ? XColors.primary : "#80FFFFFF"
            color: row.checked ? XColors.primary : "transparent"

            BrandSvgAsset {
                anchors.centerIn: parent
                width: Units.dp(18)
                height: Units.dp(18)
                visible: row.checked
                path: "images/ic_check.svg"
            }
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter

            StyledText {
                objectName: "lead"
                textStyle: XFonts.t24(400)
                text: row.leadText
            }

            StyledText {
                objectName: "link"
                textStyle: XFonts.t24(400, XColors.primary)
                text: row.linkText

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    Accessible.role: Accessible.Link
                    Accessible.name: row.linkText
                    onClicked: Links.openLink(row.linkUrl)
                }
            }

            StyledText {
                objectName: "tail"
                textStyle: XFonts.t24(400)
                text: row.tailText
            }
        }
    }
}
