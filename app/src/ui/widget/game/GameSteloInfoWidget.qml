import QtQuick
import Stelo

// The "3D Related Settings" panel of one supported game: the component state with update and
// reinstall, the quality configuration with its chip, tip and reinstall, and the in-game key
// guide (or the note on a native 3D game's own settings). The actions are functions taking the
// game and giving true, false or a task resolving to one; anything but true shows the action's
// failure toast while the panel is still there.
Item {
    id: panel

    property var game
    property var updateModAction
    property var reinstallModAction
    property var reConfigAction
    property var updateConfigAction
    readonly property var view: GamePanels.info(game)

    implicitHeight: view.layout === "none" ? 0 : box.implicitHeight
    visible: view.layout !== "none"

    function run(action, failureKey) {
        guard.whenDone(action(panel.game), result => {
            if (result !== true)
                ToastHelper.simpleShow(panel, S[failureKey], XTheme.fontMinorInfo());
        });
    }

    function openGuide(withAddress) {
        GamePanels.openTutorial(panel.game, withAddress);
    }

    MountGuard {
        id: guard
    }

    PanelBox {
        id: box
        width: panel.width
        title: S.str_3d_settings

        Loader {
            width: parent.width
            active: panel.view.layout === "mod3D"
            visible: active
            sourceComponent: Column {
                width: parent ? parent.width : 0
                Loader {
                    sourceComponent: modSection
                }
                PanelDivider {}
                Loader {
                    width: parent.width
                    sourceComponent: configSection
                }
                PanelDivider {}
                Loader {
                    width: parent.width
                    sourceComponent: keyGuide
                }
            }
        }
        Loader {
            width: parent.width
            active: panel.view.layout === "origin3D"
            visible: active
            sourceComponent: Column {
                width: parent ? parent.width : 0
                Loader {
                    width: parent.width
                    sourceComponent: configSection
                }
                PanelDivider {}
                Loader {
                    width: parent.width
                    sourceComponent: nativeGuide
                }
            }
        }
        Loader {
            width: parent.width
            active: panel.view.layout === "other"
            visible: active
            sourceComponent: PanelDivider {}
        }
    }

    Component {
        id: modSection
        Column {
            objectName: "modSection"
            spacing: Units.dp(16)

            StyledText {
                text: S.str_3d_status
                textStyle: XTheme.fontPriorityTitle()
            }
            Row {
                spacing: Units.dp(4)
                TintedIcon {
                    visible: panel.view.modStateLoading
                    anchors.verticalCenter: parent.verticalCenter
                    size: 24
                    path: "images/ic_loading.svg"
                    tint: "#FF00FFFF"
                }
                StyledText {
                    objectName: "modStateText"
                    visible: !panel.view.modStateIsUpdateLink
                    text: panel.view.modStateKey !== "" ? S[panel.view.modStateKey] : ""
                    textStyle: XTheme.fontInfo(panel.view.modStateColor)
                }
                LinkText {
                    objectName: "updateModLink"
                    visible: panel.view.modStateIsUpdateLink
                    text: S.str_click_to_update
                    onClicked: panel.run(panel.updateModAction, "str_component_update_failed")
                }
            }
            LinkText {
                objectName: "reinstallModLink"
                visible: panel.view.reinstallMod
                text: S.str_reinstall_3d_component
                textStyle: XTheme.fontSubInfo()
                onClicked: panel.run(panel.reinstallModAction, "str_component_reinstall_failed")
            }
        }
    }

    Component {
        id: configSection
        Column {
            objectName: "configSection"

            Row {
                spacing: Units.dp(12)
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.str_extra_quality_settings
                    textStyle: XTheme.fontPriorityTitle()
                }
                InfoTip {
                    objectName: "qualityTip"
                    anchors.verticalCenter: parent.verticalCenter
                    StyledText {
                        width: Math.min(implicitWidth, Units.dp(420))
                        wrapMode: Text.Wrap
                        text: S.str_game_quality
                        textStyle: XFonts.t20("#99FFFFFF")
                    }
                }
            }
            Item {
                width: 1
                height: Units.dp(12)
            }
            Row {
                spacing: Units.dp(12)
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: configChip
                }
                InfoTip {
                    objectName: "stateTip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: panel.view.stateTip
                    Column {
                        width: Math.min(implicitWidth, Units.dp(360))
                        spacing: Units.dp(4)
                        StyledText {
                            objectName: "stateTipText"
                            visible: panel.view.tipTextKey !== ""
                            width: Math.min(implicitWidth, Units.dp(360))
                            wrapMode: Text.Wrap
                            text: panel.view.tipTextKey !== "" ? S[panel.view.tipTextKey] : ""
                            textStyle: XTheme.fontMinorInfo()
                        }
                        LinkText {
                            objectName: "stateTipLink"
                            visible: panel.view.tipLinkKey !== ""
                            text: panel.view.tipLinkKey !== "" ? S[panel.view.tipLinkKey] : ""
                            onClicked: panel.openGuide(panel.view.tipLinkKey === "str_starting_method")
                        }
                    }
                }
            }
            Item {
                width: 1
                height: Units.dp(9)
            }
            LinkText {
                objectName: "reinstallConfigLink"
                visible: panel.view.reinstallConfig
                text: S.str_reinstall_config
                textStyle: XTheme.fontSubInfo()
                onClicked: panel.run(panel.reConfigAction, "str_config_reinstall_failed")
            }
        }
    }

    Component {
        id: configChip
        MouseGestureDetector {
            id: chip
            objectName: "configChip"
            readonly property color chipColor: panel.view.chipClickable
                                               ? MouseStateColorExt.getColor(mouseState, panel.view.chipColor)
                                               : panel.view.chipColor
            highlight: panel.view.chipClickable
            tapEnabled: panel.view.chipClickable
            onTapped: panel.run(panel.updateConfigAction, "str_graphics_update_failed")
            implicitWidth: chipRow.implicitWidth + 2 * Units.dp(10)
            implicitHeight: chipRow.implicitHeight + 2 * Units.dp(3)

            Rectangle {
                width: chip.width
                height: chip.height
                radius: Units.dp(6)
                color: Qt.rgba(chip.chipColor.r, chip.chipColor.g, chip.chipColor.b, 25 / 255)
                border.width: Units.dp(1.5)
                border.color: chip.chipColor

                Row {
                    id: chipRow
                    x: Units.dp(10)
                    y: Units.dp(3)
                    spacing: Units.dp(4)
                    TintedIcon {
                        objectName: "chipIcon"
                        visible: panel.view.chipIcon !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        size: 24
                        path: panel.view.chipIcon
                        tint: panel.view.chipIconTinted ? "#FF00FFFF" : "transparent"
                        brand: panel.view.chipIconBrand
                    }
                    StyledText {
                        objectName: "chipText"
                        text: panel.view.chipKey !== "" ? S[panel.view.chipKey] : ""
                        textStyle: XTheme.fontInfo(chip.chipColor)
                    }
                }
            }
        }
    }

    Component {
        id: keyGuide
        Column {
            objectName: "keyGuide"
            spacing: Units.dp(20)

            StyledText {
                text: S.str_in_game_3d_adjustment
                textStyle: XTheme.fontPriorityTitle()
            }
            Repeater {
                model: [
                    { text: S.str_game_running, keys: [["images/ctrl_f2.svg", 88]] },
                    { text: S.str_adjust_3d_depth, keys: [["images/ctrl_1.svg", 76], ["images/ctrl_2.svg", 76]] },
                    { text: S.str_adjust_3d_strength, keys: [["images/ctrl_9.svg", 76], ["images/ctrl_0.svg", 76]] }
                ]
                delegate: Row {
                    required property var modelData
                    spacing: Units.dp(8)
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        textStyle: XFonts.t20("#99FFFFFF")
                    }
                    Row {
                        Repeater {
                            model: modelData.keys
                            delegate: Row {
                                required property var modelData
                                required property int index
                                StyledText {
                                    visible: index > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "  /  "
                                    textStyle: XFonts.t20("#99FFFFFF")
                                }
                                BrandSvgAsset {
                                    width: Units.dp(modelData[1])
                                    height: Units.dp(32)
                                    path: modelData[0]
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: nativeGuide
        Column {
            objectName: "nativeGuide"
            spacing: Units.dp(20)

            StyledText {
                text: S.str_in_game_3d_adjustment
                textStyle: XTheme.fontPriorityTitle()
            }
            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                text: S.str_native_3d_game_tips
                textStyle: XFonts.t20("#99FFFFFF")
            }
        }
    }
}
