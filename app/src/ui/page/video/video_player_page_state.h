#pragma once

// The player page waits for the 2D-to-3D engine before it shows the player; a failed load counts
// as finished too, and the player goes on without the engine.

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class VideoPlayerPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool engineLoadEnded READ engineLoadEnded NOTIFY engineLoadEndedChanged)

public:
    explicit VideoPlayerPageState(QObject *parent = nullptr);

    bool engineLoadEnded() const { return m_engineLoadEnded; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void engineLoadEndedChanged();

private:
    bool m_engineLoadEnded = false;
};

} // namespace stelo
