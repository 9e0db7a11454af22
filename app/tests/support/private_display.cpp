#include "support/private_display.h"

#include "support/eventually.h"
#include "support/temp_prefix.h"
#include "support/x_client.h"

#include <QDeadlineTimer>
#include <QThread>

namespace stelo::test {
namespace {

const char *const kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <theme><animateIconify>no</animateIconify></theme>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse/>
  <applications/>
</openbox_config>
)";

void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(kFramesWaitMs)) {
        process.kill();
        process.waitForFinished(kFramesWaitMs);
    }
}

} // namespace

PrivateDisplay::PrivateDisplay() {
    if (startServer() && !startWindowManager()) {
        m_name.clear();
    }
}

PrivateDisplay::~PrivateDisplay() {
    stop(m_windowManager);
    stop(m_server);
}

QProcessEnvironment PrivateDisplay::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    return environment;
}

bool PrivateDisplay::startServer() {
    // The server writes its number once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(kFramesWaitMs)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    while (!m_server.canReadLine() && m_server.waitForReadyRead(kFramesWaitMs)) {
    }
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    if (number.isEmpty()) {
        m_error =
            QStringLiteral("Xvfb gave no display: ") + QString::fromUtf8(m_server.readAllStandardError());
        return false;
    }
    m_name = QLatin1Char(':') + number;
    return true;
}

bool PrivateDisplay::startWindowManager() {
    const QString config = writeFileAt(m_folder.filePath(QStringLiteral("rc.xml")), kOpenboxConfig);
    QProcessEnvironment environment = this->environment();
    // Openbox keeps its own state under the XDG folders: the test's, not the user's.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.filePath(QStringLiteral("cache")));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("openbox"),
                          {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
    if (!m_windowManager.waitForStarted(kFramesWaitMs)) {
        m_error = QStringLiteral("openbox did not start: ") + m_windowManager.errorString();
        return false;
    }
    const XClient client(m_name);
    const QDeadlineTimer deadline(kFramesWaitMs);
    while (client.connected() && !client.windowManagerRunning() && !deadline.hasExpired() &&
           m_windowManager.state() == QProcess::Running) {
        QThread::msleep(20);
    }
    if (!client.connected() || !client.windowManagerRunning()) {
        m_error = QStringLiteral("openbox did not manage the display: ") +
                  QString::fromUtf8(m_windowManager.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace stelo::test
