import QtQuick
import QtTest
import Stelo

Rectangle {
    id: root
    width: 960
    height: 600
    color: "white"

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "white"
        Rectangle { x: 0; y: 0; width: 480; height: 600; color: "#FF0000" }
    }

    Component {
        id: dialogComponent
        BaseDialog {
            blurSource: backdrop
        }
    }

    Component {
        id: boxComponent
        Rectangle {
            objectName: "box"
            width: 200
            height: 100
            color: "#00FF00"
            Component.onCompleted: testCase.builds += 1
        }
    }

    Component {
        id: otherBoxComponent
        Rectangle {
            objectName: "otherBox"
            width: 300
            height: 100
            color: "#0000FF"
        }
    }

    Component {
        id: alertComponent
        SteloAlertDialog {
            message: "Remove the 3D component?"
            Component.onCompleted: dialog.blurSource = backdrop
        }
    }

    SteloTestCase {
        id: testCase
        name: "Dialogs"

        property int builds: 0

        SignalSpy { id: confirmSpy; signalName: "confirm" }
        SignalSpy { id: cancelSpy; signalName: "cancel" }

        function open(dialog, dismissible) {
            dialog.content = boxComponent;
            dialog.show(dismissible);
            tryVerify(() => dialog.opened && dialog.contentItem !== null && dialog.contentItem.objectName === "box", framesWaitMs);
            drawFrame(dialog.contentItem);
        }

        function test_barrierClickClosesOnlyADismissibleDialog() {
            const dialog = createTemporaryObject(dialogComponent, root);
            open(dialog, undefined);
            verify(dialog.showing);
            verify(TestSupport.grab(root, "dialog_open"));
            // The window behind is dimmed by 0x66000000; the content sits in the middle.
            comparePixel(700, 50, Qt.rgba(153 / 255, 153 / 255, 153 / 255, 1), "dimmed");
            comparePixel(480, 300, "#00FF00", "content");
            mouseClick(root, 50, 50);
            verify(!dialog.showing);
            tryVerify(() => dialog.contentItem === null, framesWaitMs);

            open(dialog, false);
            mouseClick(root, 50, 50);
            mouseClick(root, 480, 300);
            verify(dialog.showing);
            dialog.dismiss();
            verify(!dialog.showing);
            dialog.dismiss();
            verify(!dialog.showing);
        }

        function test_secondShowIsIgnoredAndContentCanBeReplaced() {
            const dialog = createTemporaryObject(dialogComponent, root);
            builds = 0;
            open(dialog, true);
            dialog.show();
            compare(builds, 1);
            dialog.content = otherBoxComponent;
            tryVerify(() => dialog.contentItem.objectName === "otherBox", framesWaitMs);
            verify(dialog.showing);
            dialog.dismiss();
            // Each opening builds its content afresh.
            tryVerify(() => dialog.contentItem === null, framesWaitMs);
            dialog.content = boxComponent;
            open(dialog, true);
            compare(builds, 2);
            dialog.dismiss();
        }

        function test_alertCallbacks() {
            const alert = createTemporaryObject(alertComponent, root);
            confirmSpy.target = alert;
            cancelSpy.target = alert;
            confirmSpy.clear();
            cancelSpy.clear();
            alert.show();
            alert.show();
            tryVerify(() => alert.dialog.contentItem !== null, framesWaitMs);
            const confirm = findChild(alert.dialog.contentItem, "alertConfirm");
            const cancel = findChild(alert.dialog.contentItem, "alertCancel");
            const close = findChild(alert.dialog.contentItem, "alertClose");
            tryVerify(() => confirm.width > 0 && alert.dialog.opened, framesWaitMs);
            drawFrame(alert.dialog.contentItem);
            verify(TestSupport.grab(root, "alert_dialog"));
            const confirmCorner = confirm.mapToItem(root, 8, 29);
            comparePixel(confirmCorner.x, confirmCorner.y, XColors.primary, "confirm button");
            compare(alert.dialog.contentItem.width, 900);
            verify(alert.dialog.contentItem.height >= 332);
            compare(findChild(alert.dialog.contentItem, "alertMessage").text, "Remove the 3D component?");

            mouseClick(confirm);
            compare(confirmSpy.count, 1);
            mouseClick(cancel);
            mouseClick(close);
            compare(cancelSpy.count, 2);
            verify(alert.showing);
            mouseClick(root, 10, 10);
            verify(!alert.showing);
            compare(confirmSpy.count, 1);
            compare(cancelSpy.count, 2);
        }
    }
}
