#pragma once

// The player page waits for the 2D-to-3D engine before it shows the player; a failed load counts
// as finished too, and the player goes on without the engine. Meanwhile the first opening has the
// player made off the UI thread, and the page waits for that as well.

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class VideoPlayerPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The engine's load and the player's making have ended.
    Q_PROPERTY(bool loadEnded READ loadEnded NOTIFY loadEndedChanged)

public:
    explicit VideoPlayerPageState(QObject *parent = nullptr);

    bool loadEnded() const { return m_loadEnded; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void loadEndedChanged();

private:
    bool m_loadEnded = false;
};

} // namespace stelo
