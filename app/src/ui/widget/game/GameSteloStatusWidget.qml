import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The action area of one game: Launch, the install button, the in-progress button, the status
// with its red dot and, in the full edition, the run-mode menu. It keeps nothing: the hosting
// page hands it each new game record and the actions (functions taking the game; the install
// action gives the result's name, "modDownloadFailed", or a task resolving to it; the start
// action gives the catalogue key of the start's toast, "" for none, or a task resolving to it).
Item {
    id: area

    property var game
    property bool fullEdition: true
    property var installAction
    property var startAction
    // (game, prefer3D), not awaited.
    property var preferAction
    // The width the area may take, in pixels; the status text ends in it.
    property real availableWidth: Infinity
    readonly property var view: GamePanels.status(game, fullEdition)
    readonly property color white10: "#1AFFFFFF"

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    function install() {
        guard.whenDone(area.installAction(area.game),
                       result => area.toast(GamePanels.installFailureKey(result)));
    }

    function start() {
        guard.whenDone(area.startAction(area.game), key => area.toast(key));
    }

    function toast(key) {
        if (typeof key === "string" && key !== "")
            ToastHelper.simpleShow(area, S[key], XTheme.fontMinorInfo());
    }

    MountGuard {
        id: guard
    }

    Loader {
        id: loader
        sourceComponent: {
            switch (area.view.layout) {
            case "unsupported":
                return unsupportedCase;
            case "launch":
                return launchButton;
            case "notInstalled":
                return notInstalledButton;
            case "install":
                return installCase;
            case "downloading":
                return downloadingCase;
            default:
                return area.fullEdition ? normalFull : normalLite;
            }
        }
    }

    Component {
        id: launchButton
        BaseButton {
            objectName: "launchButton"
            readonly property bool enabledLaunch: area.view.launchEnabled
            icon: Component {
                TintedIcon {
                    path: "images/ic_start_game.svg"
                    tint: enabledLaunch ? XColors.onPrimary : "white"
                }
            }
            text: S.str_launch_game
            bgColor: enabledLaunch ? XColors.primary : area.white10
            textColor: enabledLaunch ? XColors.onPrimary : "white"
            maxWidth: 328
            onTap: {
                if (enabledLaunch)
                    area.start();
            }
        }
    }

    Component {
        id: notInstalledButton
        BaseButton {
            objectName: "gameNotInstalledButton"
            icon: Component {
                TintedIcon {
                    path: "images/ic_game_not_installed.svg"
                }
            }
            text: S.str_game_not_installed
            bgColor: area.white10
            textColor: "white"
            maxWidth: 328
        }
    }

    Component {
        id: installButton
        BaseButton {
            objectName: "installButton"
            icon: Component {
                TintedIcon {
                    path: "images/ic_download.svg"
                    tint: XColors.onPrimary
                }
            }
            text: S.str_install_3d_component
            maxWidth: 388
            onTap: area.install()
        }
    }

    Component {
        id: installCase
        Row {
            spacing: Units.dp(12)
            Loader {
                active: area.view.launchBesideInstall
                visible: active
                sourceComponent: launchButton
            }
            Loader {
                sourceComponent: installButton
            }
        }
    }

    Component {
        id: downloadingCase
        Row {
            spacing: Units.dp(12)
            Loader {
                sourceComponent: launchButton
            }
            BaseButton {
                objectName: "downloadingButton"
                icon: Component {
                    TintedIcon {
                        path: "images/ic_download.svg"
                    }
                }
                text: S.str_downloading
                bgColor: area.white10
                textColor: "white"
                maxWidth: 328
            }
        }
    }

    Component {
        id: statusText
        Item {
            property real maxWidth: 198
            // What the area leaves it, in pixels.
            property real room: Infinity
            implicitWidth: label.width + 2 * Units.dp(16)
            implicitHeight: label.implicitHeight

            MaybeMarqueeText {
                id: label
                objectName: "statusText"
                x: Units.dp(16)
                width: Math.max(0, Math.min(implicitWidth, Units.dp(parent.maxWidth), parent.room - 2 * Units.dp(16)))
                text: area.view.statusKey !== "" ? S[area.view.statusKey] : ""
                textStyle: XFonts.t20()
                scroll: true
            }
        }
    }

    // A rounded white10 box around a row, with the red dot over its top right corner.
    component StatusBox: Rectangle {
        id: box
        default property alias content: boxRow.data
        property bool redDot: false
        objectName: "statusBox"
        implicitWidth: boxRow.implicitWidth
        implicitHeight: Units.dp(48)
        radius: Units.dp(6)
        color: "#1AFFFFFF"

        Row {
            id: boxRow
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            objectName: "redDot"
            visible: box.redDot
            width: Units.dp(12)
            height: Units.dp(12)
            radius: Units.dp(6)
            color: "#E63812"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: Units.dp(5)
            anchors.rightMargin: Units.dp(5)
        }
    }

    Component {
        id: unsupportedCase
        StatusBox {
            Loader {
                id: unsupportedLaunch
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: launchButton
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: statusText
                onLoaded: {
                    item.maxWidth = 298;
                    item.room = Qt.binding(() => area.availableWidth - unsupportedLaunch.width);
                }
            }
        }
    }

    Component {
        id: normalFull
        Row {
            id: fullRow
            spacing: Units.dp(12)
            Loader {
                id: fullLaunch
                sourceComponent: launchButton
            }
            StatusBox {
                redDot: area.view.redDot
                Loader {
                    id: fullPrefer
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: preferMenu
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: statusText
                    onLoaded: item.room = Qt.binding(() => area.availableWidth - fullLaunch.width - fullRow.spacing - fullPrefer.width)
                }
            }
        }
    }

    Component {
        id: normalLite
        StatusBox {
            redDot: area.view.redDot
            Loader {
                id: liteLaunch
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: launchButton
            }
            Loader {
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: statusText
                onLoaded: item.room = Qt.binding(() => area.availableWidth - liteLaunch.width)
            }
        }
    }

    Component {
        id: preferMenu
        BaseButton {
            id: anchorButton
            objectName: "runModeButton"
            text: S.str_run_mode + " " + (area.view.prefer3D ? "3D" : "2D")
            suffix: Component {
                Item {
                    width: Units.dp(20)
                    height: Units.dp(16)
                    TintedIcon {
                        x: Units.dp(4)
                        size: 16
                        path: "images/ic_triangle_3.svg"
                        tint: XColors.onPrimary
                    }
                }
            }
            onTap: menu.opened ? menu.close() : menu.open()

            Popup {
                id: menu
                objectName: "runModeMenu"
                y: anchorButton.height
                padding: 0
                // A press on the button itself is left to the button, which closes the open menu.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                margins: 0
                readonly property var options: [
                    { name: "mode2D", label: S.str_2d_game_mode, prefer3D: false },
                    { name: "mode3D", label: S.str_3d_game_mode, prefer3D: true }
                ]
                // As wide as the longer label needs.
                readonly property real entryWidth: Math.max(Units.dp(194), labels.widest + 2 * Units.dp(16))

                WidestText {
                    id: labels
                    texts: menu.options.map(option => option.label)
                }
                background: Rectangle {
                    color: "#FF2C2C2C"
                }
                contentItem: Rectangle {
                    implicitWidth: menu.entryWidth + 2 * Units.dp(6)
                    implicitHeight: choices.implicitHeight + 2 * Units.dp(6)
                    color: "#FF2C2C2C"
                    border.color: "#33FFFFFF"
                    border.width: 1
                    radius: Units.dp(6)

                    Column {
                        id: choices
                        x: Units.dp(6)
                        y: Units.dp(6)
                        Repeater {
                            model: menu.options
                            delegate: MouseGestureDetector {
                                required property var modelData
                                objectName: "runMode_" + modelData.name
                                width: menu.entryWidth
                                height: Units.dp(48)
                                highlight: true
                                tapEnabled: true
                                onTapped: {
                                    area.preferAction(area.game, modelData.prefer3D);
                                    menu.close();
                                }

                                Rectangle {
                                    objectName: "runModeMark"
                                    width: menu.entryWidth
                                    height: Units.dp(48)
                                    radius: Units.dp(6)
                                    visible: modelData.prefer3D === area.view.prefer3D
                                    color: Qt.rgba(XColors.primaryVariant.r, XColors.primaryVariant.g,
                                                   XColors.primaryVariant.b, 0.2)
                                    border.width: Units.dp(2)
                                    border.color: XColors.primaryVariant
                                }
                                StyledText {
                                    anchors.centerIn: parent
                                    text: modelData.label
                                    textStyle: XFonts.t18()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
