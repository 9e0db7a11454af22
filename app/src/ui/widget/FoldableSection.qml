import QtQuick
import Stelo

// A titled section that the user folds and unfolds by tapping its header: a triangle (turned a
// quarter back while folded), the title with its count, and "Expand"/"Collapse" at the right.
// The body cross-fades in 100 ms, in and out.
Column {
    id: section

    property string title
    property int count: 0
    property bool folded: false
    property Component body
    // Where the body starts, in the section's pixels.
    readonly property real bodyY: bodyLoader.y

    signal toggle

    spacing: Units.dp(16)

    MouseGestureDetector {
        id: header
        objectName: "sectionHeader"
        width: section.width
        height: Units.dp(40)
        tapEnabled: true
        onTapped: section.toggle()
        Accessible.role: Accessible.Button
        Accessible.name: section.title

        SvgAsset {
            id: triangle
            objectName: "sectionTriangle"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(16)
            height: Units.dp(16)
            path: "images/ic_triangle_4.svg"
            rotation: section.folded ? 270 : 0
        }

        StyledText {
            objectName: "sectionTitle"
            anchors.left: triangle.right
            anchors.leftMargin: Units.dp(8)
            anchors.verticalCenter: parent.verticalCenter
            text: section.title + " (" + section.count + ")"
            textStyle: XTheme.fontSubTitle()
        }

        StyledText {
            objectName: "sectionToggleText"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: section.folded ? S.str_expand : S.str_collapse
            textStyle: XTheme.fontMinorInfo(MouseStateColorExt.getColor(header.mouseState, "#99FFFFFF", 1))
        }
    }

    Loader {
        id: bodyLoader
        objectName: "sectionBody"
        width: section.width
        // Folding keeps the body until it has faded out.
        active: !section.folded || opacity > 0
        visible: active
        sourceComponent: section.body
        opacity: section.folded ? 0 : 1

        Behavior on opacity {
            NumberAnimation {
                duration: 100
            }
        }
    }
}
