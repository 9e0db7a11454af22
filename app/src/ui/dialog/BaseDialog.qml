import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Stelo

// The holder of every dialog: a modal layer over the whole window that dims it (0x66000000) and
// centres `content`, a component that may be replaced while the dialog is open. It fades in and
// out over 150 ms. `show(barrierDismissible)` opens it (a second show while open is ignored); a
// click on the dimmed part closes it only when `barrierDismissible` (true unless given);
// `dismiss()` closes it (ignored when closed). Each opening builds the content afresh.
Item {
    id: dialog

    property Component content
    property bool barrierDismissible: true
    property bool showing: false
    // True once the fade-in has ended.
    readonly property bool opened: popup.opened
    // What the panels blur behind them: the window's content without its overlays.
    property Item blurSource: Window.window ? Window.window.contentItem : null
    readonly property alias contentItem: holder.item

    function show(dismissible) {
        if (showing)
            return;
        barrierDismissible = dismissible === undefined ? true : dismissible;
        holder.dismissed = false;
        popup.open();
        showing = true;
    }

    function dismiss() {
        if (!showing)
            return;
        if (!holder.dismissed) {
            holder.dismissed = true;
            popup.close();
        }
        showing = false;
    }

    onContentChanged: Log.d("CenterDialog", "setContent, notifyListeners")

    Popup {
        id: popup
        objectName: "dialogPopup"
        parent: T.Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: null

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.OutCubic }
        }

        contentItem: Item {
            Rectangle {
                objectName: "dialogBarrier"
                anchors.fill: parent
                color: "#66000000"

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (dialog.barrierDismissible)
                            dialog.dismiss();
                    }
                }
            }

            // Clicks on the content never reach the barrier.
            MouseArea {
                anchors.fill: holder
            }

            Loader {
                id: holder
                property bool dismissed: false
                objectName: "dialogContent"
                anchors.centerIn: parent
                active: popup.opened || popup.visible
                sourceComponent: dialog.content
            }
        }
    }
}
