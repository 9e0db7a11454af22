#pragma once

// The state of a video surface: it makes the surface's video controller, keeps the z switch in
// step with the video's 3D flag, and sends the filter's uniforms and the 2D-to-3D attributes to the
// video output whenever the video, the view size or the z switch change.

#include "ui/widget/video/video_controller.h"
#include "utils/struct/windows_3d_media.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class WindowsVideoBodyState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The video as a map: id, name, path, is3D, encodeFormat, videoWidth, videoHeight, spliceType
    // ("half" or "full").
    Q_PROPERTY(QVariantMap media READ media WRITE setMedia NOTIFY mediaChanged)
    Q_PROPERTY(stelo::Player *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewSizeChanged)
    Q_PROPERTY(int viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewSizeChanged)
    Q_PROPERTY(stelo::VideoController *controller READ controller NOTIFY controllerChanged)

public:
    // The wait after the first frame before the first attributes go out.
    static constexpr int kAttributesDelayMs = 200;

    explicit WindowsVideoBodyState(QObject *parent = nullptr);
    ~WindowsVideoBodyState() override;

    QVariantMap media() const { return m_mediaMap; }
    void setMedia(const QVariantMap &media);
    Player *player() const { return m_player; }
    void setPlayer(Player *player);
    int viewWidth() const { return m_viewWidth; }
    void setViewWidth(int width);
    int viewHeight() const { return m_viewHeight; }
    void setViewHeight(int height);
    VideoController *controller() const { return m_controller; }

    void classBegin() override {}
    void componentComplete() override;

    static Windows3DMedia mediaFromMap(const QVariantMap &map);

signals:
    void mediaChanged();
    void playerChanged();
    void viewSizeChanged();
    void controllerChanged();

private:
    bool is3D() const { return m_media.is3D == true; }
    void start();
    void scheduleSettings();
    void applySettings();
    void onEnableZChange();
    QCoro::Task<> setVideoFilterAttributes();

    QVariantMap m_mediaMap;
    Windows3DMedia m_media;
    QPointer<Player> m_player;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    QPointer<VideoController> m_controller;
    bool m_started = false;
    bool m_settingsPending = false;
    qint64 m_appliedId = 0;
    int m_appliedWidth = 0;
    int m_appliedHeight = 0;
};

} // namespace stelo
