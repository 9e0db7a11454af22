#pragma once

// The application's start-up once the host has created the application object: fix the variant,
// pick the brand theme, start the managers, and build the root window once the environment and
// the language are ready.

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace stelo {

class HostRunner;

class AppMain : public QObject {
    Q_OBJECT

public:
    explicit AppMain(QQmlEngine *engine, QObject *parent = nullptr);
    ~AppMain() override;

    // Runs the start-up sequence; completes once the environment is ready. The root window
    // follows when the language repository is ready.
    QCoro::Task<> run();
    // In the full edition, sizes, places and shows the root window once it exists; the lite
    // edition's window stays as the host made it.
    void prepareWindow();
    // Builds the root window: LiteApp in the lite edition, the routed content in the full one.
    // False when the window cannot be built (logged).
    bool runApp();

    QQuickWindow *window() const { return m_window.get(); }

signals:
    void windowReady(QQuickWindow *window);

private:
    QCoro::Task<> runAppWhenLanguageReady();
    // Runs the callback once the root window exists (at once when it already does).
    void whenWindowReady(std::function<void(QQuickWindow *)> callback);

    QQmlEngine *m_engine;
    std::unique_ptr<HostRunner> m_hostRunner;
    std::unique_ptr<QQuickWindow> m_window;
    QList<std::function<void(QQuickWindow *)>> m_windowCallbacks;
};

} // namespace stelo
