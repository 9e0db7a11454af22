import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The context menu of a card, opened at the pointer without animation: set the other format, or
// remove the video from the list. Each choice is logged first. It is as wide as its longer text
// needs and stays inside the window.
Menu {
    id: menu

    property var media: ({})

    signal setFormat
    signal remove

    function choose(value) {
        Log.d("VideoPage", "rightMouse menu select: " + value);
        if (value === "setFormat")
            setFormat();
        else
            remove();
    }

    objectName: "videoRightMenu"
    padding: 0
    contentWidth: Math.max(Units.dp(50), labels.widest + 2 * Units.dp(24))
    enter: null
    exit: null

    background: Rectangle {
        objectName: "videoRightMenuBackground"
        implicitWidth: Units.dp(50)
        color: "#E6222222"
        radius: Units.dp(6)
        border.width: 1
        border.color: "#33FFFFFF"
    }

    delegate: MenuItem {
        id: item
        implicitWidth: Math.max(Units.dp(50), label.implicitWidth + 2 * Units.dp(24))
        implicitHeight: Units.dp(50)
        contentItem: StyledText {
            id: label
            text: item.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textStyle: XFonts.t18()
        }
        background: Rectangle {
            radius: Units.dp(6)
            color: item.pressed ? "#33FFFFFF" : (item.hovered ? "#1AFFFFFF" : "transparent")
        }
    }

    WidestText {
        id: labels
        texts: [setFormatAction.text, removeAction.text]
    }

    Action {
        id: setFormatAction
        objectName: "setFormatAction"
        text: menu.media.is3D === true ? S.str_set_as_2d : S.str_set_as_3d
        onTriggered: menu.choose("setFormat")
    }

    Action {
        id: removeAction
        objectName: "removeAction"
        text: S.str_remove_from_list
        onTriggered: menu.choose("delete")
    }
}
