import QtQuick
import Stelo

// The player itself: the background drawn for both eyes, the video surface with the controls
// above it, following the video that plays.
Item {
    id: body

    required property var playList
    required property int startIndex
    property SteloRouter router: null
    readonly property alias bodyState: bodyState

    objectName: "VideoBodyPage"

    VideoBodyPageState {
        id: bodyState
        playList: body.playList
        startIndex: body.startIndex
        player: PlayerManager.player
    }

    Item {
        anchors.fill: parent
        visible: bodyState.hasPage

        // The video surface paints every pixel of the page: under it the background would only
        // cost a draw for every picture (one for each eye while z is on).
        ZRoot {
            anchors.fill: parent
            visible: surface.status !== Loader.Ready

            Image {
                anchors.fill: parent
                source: "qrc:/assets/images/bg_player.png"
                fillMode: Image.PreserveAspectCrop
                horizontalAlignment: Image.AlignHCenter
                verticalAlignment: Image.AlignVCenter
            }
        }

        // The picture comes from libmpv's OpenGL renderer: no surface on another scene graph.
        Loader {
            id: surface
            anchors.fill: parent
            active: bodyState.currentIndex >= 0 && bodyState.hasPage && body.GraphicsInfo.api === GraphicsInfo.OpenGL
            sourceComponent: WindowsVideoBody {
                objectName: "videoBody"
                media: bodyState.currentMedia
                player: bodyState.player
                viewWidth: Math.trunc(body.Window.width)
                viewHeight: Math.trunc(body.Window.height)
                controls: Component {
                    MaterialDesktopVideoControls {
                        player: bodyState.player
                        topBarContent: Component {
                            VideoActionBar {
                                player: bodyState.player
                                router: body.router
                            }
                        }
                    }
                }
            }
        }
    }
}
