import QtQuick
import Stelo

// The first-run agreement. `showIfNeeded()`, called by the full main page when it starts: in an
// edition with the dialog and without a stored acceptance, the dialog opens after the current
// frame and nothing but its enter button closes it; otherwise `Agreement.accepted` turns true at
// once.
Item {
    id: agreement

    readonly property alias dialog: dialog

    function showIfNeeded() {
        if (!Agreement.needsDialog()) {
            Agreement.markAccepted();
            return;
        }
        afterFrame.arm(Window.window);
    }

    function _show() {
        dialog.content = content;
        dialog.show(false);
    }

    AfterFrame {
        id: afterFrame
        onDrawn: agreement._show()
    }

    BaseDialog {
        id: dialog
    }

    Component {
        id: content

        AgreementDialogContent {
            blurSource: dialog.blurSource
            onAccept: {
                Agreement.accept();
                dialog.dismiss();
            }
        }
    }
}
