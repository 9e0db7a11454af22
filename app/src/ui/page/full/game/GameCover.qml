import QtQuick
import Stelo

// The picture of a game card: the local cover, the network cover (through the engine's disk
// cache), the cover composed from the icon, or the placeholder, which also stands in while a
// picture loads and when it fails. Every picture is made off the UI thread, at the size it is
// shown; all but the network cover come from the cover provider, rounded and greyed as the card
// shows them.
Item {
    id: cover
    objectName: "gameCover"

    required property var game
    // The size the card shows it at, given when the cover is made: a source size that followed
    // the Images' own size would change as their anchors size them during their completion and
    // start a load that their completion then cancels with a second one.
    required property size pictureSize
    readonly property int kind: GameCardInfo.coverKind(game)
    readonly property url source: GameCardInfo.coverSource(game)
    // The icon's loading state, Image.Null while the card shows no icon.
    readonly property int iconStatus: kind === GameCardInfo.Icon ? picture.status : Image.Null
    readonly property bool showsPlaceholder: kind === GameCardInfo.Placeholder || picture.status !== Image.Ready
    // Whether what it shows hides the box beneath whole: the provider's pictures lie on the box's
    // colour; a network cover may be transparent.
    readonly property bool opaque: kind !== GameCardInfo.Network
                                   && (!showsPlaceholder || placeholder.status === Image.Ready)

    Image {
        id: placeholder
        objectName: "coverPlaceholder"
        anchors.fill: parent
        visible: cover.showsPlaceholder
        asynchronous: true
        source: GameCardInfo.placeholderSource(cover.game)
        sourceSize: cover.pictureSize
    }

    Image {
        id: picture
        objectName: "coverPicture"
        anchors.fill: parent
        visible: status === Image.Ready
        asynchronous: true
        source: cover.kind === GameCardInfo.Placeholder ? "" : cover.source
        fillMode: cover.kind === GameCardInfo.Network ? Image.PreserveAspectCrop : Image.Stretch
        sourceSize: cover.pictureSize
    }
}
