#pragma once

// The video player shell's entry: maximise the window, wait 500 ms, then go full screen.
// `finished` tells the shell when to swap its black container for the player.

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class FullScreenSequence : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)

public:
    static constexpr int fullScreenDelayMs = 500;

    explicit FullScreenSequence(QObject *parent = nullptr);

    Q_INVOKABLE void start();

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool finished() const { return m_finished; }

signals:
    void windowChanged();
    void finishedChanged();

private:
    void finish();

    QPointer<QWindow> m_window;
    bool m_finished = false;
};

} // namespace stelo
