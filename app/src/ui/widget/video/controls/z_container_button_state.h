#pragma once

// The 2D/3D button: it shows whether the z switch is on, in the form of the current video's kind
// (side-by-side 3D, or 2D turned into 3D), and a tap turns the switch over.

#include "ui/widget/video/controls/player_bound_state.h"

#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class MaterialDesktopZContainerButtonState : public PlayerBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool is3DVideo READ is3DVideo NOTIFY is3DVideoChanged)
    Q_PROPERTY(bool enableZ READ enableZ NOTIFY enableZChanged)
    Q_PROPERTY(QString picture READ picture NOTIFY pictureChanged)
    // In design units.
    Q_PROPERTY(QSizeF pictureSize READ pictureSize NOTIFY pictureChanged)

public:
    explicit MaterialDesktopZContainerButtonState(QObject *parent = nullptr);
    bool is3DVideo() const { return m_is3DVideo; }
    bool enableZ() const;
    QString picture() const { return pictureFor(m_is3DVideo, enableZ()); }
    QSizeF pictureSize() const { return pictureSizeFor(m_is3DVideo); }

    Q_INVOKABLE void toggle();

    // The playlist's current item says it is 3D; false outside the list.
    static bool _getCurrentIs3D(const Playlist &playlist);
    static QString pictureFor(bool is3DVideo, bool enableZ);
    static QSizeF pictureSizeFor(bool is3DVideo);

signals:
    void is3DVideoChanged();
    void enableZChanged();
    void pictureChanged();

protected:
    void bind(Player &player) override;

private:
    bool m_is3DVideo = false;
};

} // namespace stelo
