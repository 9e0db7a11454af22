#pragma once

// "image://gamecover/<kind>/<grey>/<percent-encoded path>": a game card's picture from a file on
// this machine, made at the size the card shows it, on the cover box's colour, with the box's
// rounded corners and, for a game that is not installed, in grey. Kinds: "file" (a cover,
// stretched), "icon" (the cover composed from the icon: background, the icon blurred at half
// opacity, the icon with rounded corners in the middle), "placeholder" (no path). A software
// renderer spends hundreds of milliseconds a card on that blur and on the masks and grey of effects
// in every frame that draws a new card, and the UI thread waits for such frames; made once here,
// off the UI thread, each picture is a plain one to draw.

#include <QQuickImageProvider>
#include <QUrl>

namespace stelo {

class GameCoverProvider : public QQuickImageProvider {
public:
    enum class Kind { file, icon, placeholder };

    static QString providerId() { return QStringLiteral("gamecover"); }
    // The address of a picture of kind made from the file at path (a host path).
    static QUrl pictureUrl(Kind kind, bool grey, const QString &path = {});

    GameCoverProvider();

    // A null picture (the card shows its placeholder) when the file does not load.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace stelo
