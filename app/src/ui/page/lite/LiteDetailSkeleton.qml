import QtQuick
import Stelo

// The detail pane while the lite page loads: grey bars in the places of the panels.
Rectangle {
    id: skeleton

    objectName: "liteDetailSkeleton"
    color: "#1E1E1E"

    Column {
        x: Units.dp(32)
        y: Units.dp(32)
        width: skeleton.width - 2 * Units.dp(32)
        spacing: Units.dp(24)

        Item {
            width: parent.width
            height: Units.dp(48)

            Rectangle {
                width: parent.width - Units.dp(166) - Units.dp(16)
                height: parent.height
                color: "#2A2A2A"
            }

            Rectangle {
                anchors.right: parent.right
                width: Units.dp(166)
                height: parent.height
                color: "#2A2A2A"
            }
        }

        StyledText {
            text: S.str_game_info
            textStyle: XTheme.fontInfo("#99FFFFFF")
        }

        SvgAsset {
            width: Units.dp(919)
            height: Units.dp(200)
            path: "images/bg_skeleton_0.svg"
        }

        StyledText {
            text: S.str_3d_settings
            textStyle: XTheme.fontInfo("#99FFFFFF")
        }

        SvgAsset {
            width: Units.dp(919)
            height: Units.dp(260)
            path: "images/bg_skeleton_1.svg"
        }
    }
}
