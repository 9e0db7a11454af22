import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The search field of the library pages: a magnifier and one line of text on a rounded box 48
// units high. Every change of the text is logged and reported with the whole text.
Rectangle {
    id: bar

    property string hint
    readonly property alias text: field.text

    signal searchChanged(string text)

    implicitHeight: Units.dp(48)
    radius: Units.dp(6)
    color: "#1AFFFFFF"

    SvgAsset {
        id: icon
        objectName: "searchIcon"
        anchors.left: parent.left
        anchors.leftMargin: Units.dp(12)
        anchors.verticalCenter: parent.verticalCenter
        width: Units.dp(24)
        height: Units.dp(24)
        path: "images/ic_search.svg"
    }

    TextField {
        id: field
        objectName: "searchField"
        anchors.left: icon.right
        anchors.leftMargin: Units.dp(8)
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(12)
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(8)
        verticalAlignment: TextInput.AlignBottom
        background: null
        padding: 0
        font: XTheme.fontSubInfo().fontAt(Units.scale)
        color: XTheme.fontSubInfo().color
        Accessible.name: bar.hint
        onTextChanged: {
            Log.d("SearchBar", "onChanged " + text);
            bar.searchChanged(text);
        }
    }

    // The hint in its own style: the field's placeholder takes the field's font.
    StyledText {
        objectName: "searchHint"
        anchors.left: field.left
        anchors.bottom: field.bottom
        visible: field.text.length === 0
        textStyle: XFonts.t20("#99FFFFFF")
        text: bar.hint
    }
}
