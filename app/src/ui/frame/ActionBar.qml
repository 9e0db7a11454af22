import QtQuick
import Stelo

// The application's own title bar: logo and title, then (full edition) the update centre's icon
// and the about icon, then the window buttons. The page decides what closing does. The bar
// opens the update centre by itself once the agreement is accepted: for every announcement of a
// forced update and once for an ordinary one, never a second centre over the first.
Rectangle {
    id: bar

    property string title
    property bool draggable: false
    property bool showMinimize: false
    property bool showMaximize: false
    readonly property bool fullEdition: F.hasOtaIconInActionBar
    readonly property alias otaDialog: otaDialog
    readonly property alias aboutDialog: aboutDialog
    property bool otaForce: false

    // The close button: the page hides the window to the tray, or ends the application when
    // there is no tray to bring it back from.
    signal closeRequested

    objectName: "actionBar"
    height: Units.dp(74)
    color: "#E6000000"

    function launchUpdateDialog(force) {
        const forced = force === true;
        if (otaDialog.showing) {
            if (forced && !otaForce) {
                otaForce = true;
                otaDialog.barrierDismissible = false;
            }
            return;
        }
        otaForce = forced;
        otaDialog.content = otaContent;
        otaDialog.show(!forced);
    }

    function launchPrivacyDialog() {
        aboutDialog.content = aboutContent;
        aboutDialog.show();
    }

    function onNeedShowOtaNotifyChanged() {
        switch (barState.evaluate(otaDialog.showing, otaForce)) {
        case ActionBarState.OpenNormal:
            launchUpdateDialog(false);
            break;
        case ActionBarState.OpenForced:
        case ActionBarState.MakeForced:
            launchUpdateDialog(true);
            break;
        }
    }

    ActionBarState {
        id: barState
    }

    Component.onCompleted: onNeedShowOtaNotifyChanged()

    Connections {
        target: OtaCenter
        function onOtaTypeChanged() {
            bar.onNeedShowOtaNotifyChanged();
        }
    }

    Connections {
        target: Agreement
        function onAcceptedChanged() {
            bar.onNeedShowOtaNotifyChanged();
        }
    }

    // The move starts once a press travels, so that a double click still reaches the bar.
    MouseArea {
        objectName: "actionBarDrag"
        anchors.fill: parent
        enabled: bar.draggable
        property point pressPoint
        onPressed: mouse => pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            const travelled = Math.max(Math.abs(mouse.x - pressPoint.x), Math.abs(mouse.y - pressPoint.y));
            if (pressed && travelled >= Qt.styleHints.startDragDistance && bar.Window.window)
                bar.Window.window.startSystemMove();
        }
        onDoubleClicked: bar.toggleMaximized()
    }

    function toggleMaximized() {
        WindowActions.toggleMaximized(Window.window);
    }

    Row {
        id: row
        height: parent.height - divider.height

        Item { width: Units.dp(24); height: 1 }
        Image {
            objectName: "actionBarLogo"
            anchors.verticalCenter: parent.verticalCenter
            height: Units.dp(32)
            // The width is left to the picture: with only the height set, the image makes its
            // implicit width follow the height at the picture's own ratio.
            sourceSize.height: Math.ceil(height)
            fillMode: Image.PreserveAspectFit
            source: F.logoSource()
        }
        Item { width: Units.dp(8); height: 1 }
        StyledText {
            objectName: "actionBarTitle"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: XFonts.t28()
            text: bar.title
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(24)
        height: parent.height - divider.height

        Row {
            objectName: "otaIcon"
            visible: bar.fullEdition
            anchors.top: parent.top
            anchors.topMargin: (parent.height - Units.dp(48)) / 2

            FrameIconButton {
                objectName: "otaIconButton"
                path: "images/ic_update_2.svg"
                name: "update"
                onTapped: bar.launchUpdateDialog(false)
            }
            Rectangle {
                objectName: "otaBadge"
                visible: OtaCenter.hasUpdate
                width: badgeText.implicitWidth + 2 * Units.dp(4)
                height: badgeText.implicitHeight + 2 * Units.dp(1)
                radius: Units.dp(11)
                color: "#E63812"
                // The badge overlaps the icon's right edge.
                transform: Translate { x: -Units.dp(8) }

                StyledText {
                    id: badgeText
                    x: Units.dp(4)
                    y: Units.dp(1) - Units.dp(2)
                    textStyle: XFonts.t14()
                    text: S.str_update
                }
            }
        }
        FrameIconButton {
            objectName: "aboutIcon"
            visible: bar.fullEdition
            anchors.verticalCenter: parent.verticalCenter
            path: "images/ic_privacy.svg"
            iconSize: 36
            name: "about"
            onTapped: bar.launchPrivacyDialog()
        }
        Item {
            visible: bar.fullEdition
            width: Units.dp(1) + 2 * Units.dp(12)
            height: parent.height
            Rectangle {
                anchors.centerIn: parent
                width: Math.max(1, Units.dp(1))
                height: Units.dp(16)
                color: "#80FFFFFF"
            }
        }
        FrameIconButton {
            objectName: "minimizeButton"
            visible: bar.showMinimize
            anchors.verticalCenter: parent.verticalCenter
            path: "images/ic_minimize.svg"
            name: "minimize"
            onTapped: WindowActions.minimize(bar.Window.window)
        }
        FrameIconButton {
            objectName: "maximizeButton"
            visible: bar.showMaximize
            anchors.verticalCenter: parent.verticalCenter
            path: bar.Window.window && bar.Window.window.visibility === Window.Maximized ? "images/ic_restore.svg" : "images/ic_maximize.svg"
            name: "maximize"
            onTapped: bar.toggleMaximized()
        }
        FrameIconButton {
            objectName: "closeButton"
            anchors.verticalCenter: parent.verticalCenter
            path: "images/ic_close.svg"
            name: "close"
            onTapped: bar.closeRequested()
        }
    }

    Rectangle {
        id: divider
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.max(1, Units.dp(1))
        color: "#1AFFFFFF"
    }

    BaseDialog {
        id: otaDialog
        objectName: "otaDialog"
    }

    Component {
        id: otaContent
        OtaDialogContent {
            dialog: otaDialog
            force: bar.otaForce
        }
    }

    BaseDialog {
        id: aboutDialog
        objectName: "aboutDialog"
    }

    Component {
        id: aboutContent
        AboutDialogContent {
            dialog: aboutDialog
        }
    }
}
