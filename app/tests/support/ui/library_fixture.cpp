#include "support/ui/library_fixture.h"

#include "manager/database/database_manager.h"
#include "manager/local_apps/local_apps_repo.h"
#include "support/await.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <numeric>

namespace stelo::test {

LibraryFixture::LibraryFixture(QObject *parent)
    : QObject(parent) {
    GameLibrarySource::setCurrent(&m_library);
}

LibraryFixture::~LibraryFixture() {
    GameLibrarySource::setCurrent(nullptr);
}

namespace {

void storeLauncherApps(LocalAppList apps) {
    LocalAppsRepo &repo = LocalAppsRepo::getInstance();
    await(DatabaseManager::getInstance().init());
    await(repo.compareWithDB(std::move(apps)));
    await(repo.loadFromDB());
}

QByteArray pictureBytes(const QColor &colour) {
    QImage picture(200, 300, QImage::Format_ARGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

} // namespace

void LibraryFixture::storeInstalledApp(const QString &appId, const QString &installPath) {
    auto app = std::make_shared<LocalApp>(appId, appId, QStringLiteral("1"));
    app->platformType = 3;
    app->select = true;
    app->installPath = installPath;
    storeLauncherApps({app});
}

void LibraryFixture::clearInstalledApps() {
    storeLauncherApps({});
}

QString LibraryFixture::missingPictureUrl(const QString &name) const {
    return m_server.url(name);
}

int LibraryFixture::serverRequests() const {
    return static_cast<int>(m_server.requests().size());
}

QString LibraryFixture::pictureUrl(const QString &name, const QColor &colour) {
    m_server.serveContent(name, pictureBytes(colour));
    return m_server.url(name);
}

QString LibraryFixture::heldPictureUrl(const QString &name, const QColor &colour) {
    const QByteArray png = pictureBytes(colour);
    m_server.serveContent(name, png);
    m_server.hold(name, {0, -1, png.size() - 1});
    return m_server.url(name);
}

int LibraryFixture::serverRequestsFor(const QString &name) const {
    return static_cast<int>(m_server.requestsFor(name));
}

QString LibraryFixture::iconFile(const QColor &colour) {
    const QString path = m_icons.filePath(colour.name().mid(1) + QStringLiteral(".png"));
    QImage icon(256, 256, QImage::Format_ARGB32);
    icon.fill(colour);
    return icon.save(path) ? path : QString();
}

void LibraryFixture::startFrameTimes(QQuickWindow *window) {
    disconnect(m_frames);
    m_frameNs.clear();
    m_lastNs = -1;
    m_clock.start();
    m_frames = connect(window, &QQuickWindow::frameSwapped, this, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_lastNs >= 0) {
            m_frameNs.append(now - m_lastNs);
        }
        m_lastNs = now;
    });
}

QVariantMap LibraryFixture::frameTimes() const {
    const qint64 total = std::accumulate(m_frameNs.cbegin(), m_frameNs.cend(), qint64{0});
    const qint64 longest = m_frameNs.isEmpty() ? 0 : *std::max_element(m_frameNs.cbegin(), m_frameNs.cend());
    return {{QStringLiteral("frames"), m_frameNs.size()},
            {QStringLiteral("meanMs"), m_frameNs.isEmpty() ? 0.0 : total / 1e6 / m_frameNs.size()},
            {QStringLiteral("maxMs"), longest / 1e6}};
}

} // namespace stelo::test
