import QtQuick
import Stelo

// The confirmation before the application's own update installs: confirming installs and tells
// the user the application is about to quit; declining, or closing the dialog any other way,
// puts the item back to "downloaded".
Item {
    id: confirm

    required property OtaInstallFlow flow
    required property Item context
    property QtObject item: null
    property bool confirmed: false
    readonly property alias showing: alert.showing

    function ask(target) {
        item = target;
        confirmed = false;
        alert.show();
    }

    SteloAlertDialog {
        id: alert
        objectName: "otaInstallConfirm"
        message: S.str_update_version
        onConfirm: {
            confirm.confirmed = true;
            confirm.flow.confirm(confirm.item);
            ToastHelper.simpleShow(confirm.context, S.str_exit_to_install, XFonts.t20());
            alert.dismiss();
        }
        onCancel: alert.dismiss()
        onShowingChanged: {
            if (!showing && !confirm.confirmed && confirm.item)
                confirm.flow.cancel(confirm.item);
        }
    }
}
