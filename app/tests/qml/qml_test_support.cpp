/*
 * Backs the QML tests' TestSupport object. The constructor writes a shell script that appends each
 * first argument to a log file, and points the opener environment variables at that script and
 * log. grab() keeps the last window image so that pixel() and lightPixels() can read it. The
 * product and theme live at file scope and are applied together to the dimension whenever either
 * changes. The remaining helpers reach process-wide singletons for preferences, agreement, locale
 * and tray, build game records from QML maps, or return a task that resolves after a delay.
 */
#include "qml_test_support.h"

#include "dimension/dimension.h"
#include "l10n/s.h"
#include "manager/locale/locale.h"
#include "manager/mod/state/game_vo.h"
#include "support/await.h"
#include "support/catalog_file.h"
#include "support/screenshot.h"
#include "support/temp_prefix.h"
#include "support/ui/fake_tray.h"
#include "ui/dialog/agreement_state.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/theme/brand_theme_manager.h"
#include "utils/sp/sp_util.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoroTimer>

#include <chrono>

namespace stelo::test {
namespace {

// The edition's product and colour theme as the tests last set them.
QString s_product = QStringLiteral("stelo");
// Both values sit at file scope, so a later setProduct keeps the theme set earlier, and the
// reverse, across separate TestSupport objects.
QString s_theme = QStringLiteral("official");

// Region, the "quorra" value and "production" stay fixed here; only product and theme vary between
// calls.
void initDimension() {
    Dimension::getInstance().initDimensionFrom(
        {QStringLiteral("cn"), QStringLiteral("quorra"), s_product, QStringLiteral("production"), s_theme});
}

// An absent key gives nullopt, while a key that is present always gives a string, empty if its
// value converts to none.
std::optional<QString> optionalText(const QVariantMap &fields, const QString &key) {
    return fields.contains(key) ? std::optional(fields.value(key).toString()) : std::nullopt;
}

// A missing key is looked up as the empty string; whenever enumFromName returns no value, the
// fallback is used.
template <typename E> E enumField(const QVariantMap &fields, const QString &key, E fallback) {
    return enumFromName<E>(fields.value(key).toString()).value_or(fallback);
}

// The script records only its first argument, one per line, in the file named by OPENER_LOG.
const QByteArray kRecorder = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$OPENER_LOG\"\n";

} // namespace

QmlTestSupport::QmlTestSupport(QObject *parent)
    : QObject(parent) {
    const QString opener = m_openerDir.path() + QStringLiteral("/opener");
    QFile script(opener);
    // If the script cannot be written, the environment is still pointed at it, and
    // openedAddresses() then finds no log.
    if (script.open(QIODevice::WriteOnly)) {
        script.write(kRecorder);
        script.close();
        // The owner-execute bit is added to the current permissions so the opener can be run as a
        // program.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    m_openerLog = m_openerDir.path() + QStringLiteral("/opened.txt");
    setProcessEnv("STELO_OPENER", opener.toUtf8());
    setProcessEnv("OPENER_LOG", m_openerLog.toUtf8());
    // The screens folder is created up front so grab()'s save has a place to write.
    QDir().mkpath(screensDir());
}

QString QmlTestSupport::screensDir() {
    return test::screensDir();
}

bool QmlTestSupport::grab(QQuickItem *item, const QString &name) {
    // No grab happens here, and m_grab keeps the previous image for pixel().
    if (item == nullptr || item->window() == nullptr) {
        return false;
    }
    // The whole window is grabbed, not just the item, and it is kept before saving, so pixel()
    // works even if the save fails.
    m_grab = item->window()->grabWindow();
    return m_grab.save(screensDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QColor QmlTestSupport::pixel(qreal x, qreal y) const {
    // Window coordinates are scaled to image pixels: at ratio 2, (10.4, 5) reads pixel (21, 10).
    const qreal ratio = m_grab.devicePixelRatio();
    return m_grab.pixelColor(qRound(x * ratio), qRound(y * ratio));
}

int QmlTestSupport::lightPixels(qreal x, qreal y, qreal width, qreal height, int level) const {
    return test::lightPixels(m_grab, QRectF(x, y, width, height), level);
}

SteloRouter *QmlTestSupport::newRouter() {
    // The router is parented to this object and goes away with it.
    return new SteloRouter(this);
}

void QmlTestSupport::setProduct(const QString &product) {
    s_product = product;
    initDimension();
}

void QmlTestSupport::setTheme(const QString &theme) {
    s_theme = theme;
    initDimension();
    // The brand colours are taken from the dimension just reinitialised, so they follow the theme
    // set above.
    BrandThemeManager::getInstance().setCurrentTheme(
        BrandThemeManager::themeFor(Dimension::getInstance().themeColor()));
}

void QmlTestSupport::resetAgreement() {
    AgreementState::instance().reset();
}

void QmlTestSupport::loadLocale(const QString &name) {
    // "de_DE" becomes Locale("de", "DE"), while "en" has no second part and gets nullopt.
    const QStringList parts = name.split(QLatin1Char('_'));
    S::load(Locale(parts.value(0), parts.size() > 1 ? std::optional<QString>(parts.value(1)) : std::nullopt));
}

QString QmlTestSupport::catalogText(const QString &catalog, const QString &key) {
    return catalogFileText(catalog, key);
}

void QmlTestSupport::setStoredBool(const QString &key, bool value) {
    test::await(SpUtil::getInstance().setBool(key, value));
}

bool QmlTestSupport::fileBool(const QString &key) {
    // A separate store reads the file rather than the singleton's memory, so the result shows what
    // was persisted.
    SpUtil fresh;
    test::await(fresh.init());
    return fresh.getBool(key);
}

QStringList QmlTestSupport::openedAddresses() const {
    QFile file(m_openerLog);
    // Before the opener has run there is no log, and the list is empty.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList QmlTestSupport::trayCalls() {
    // If the installed tray is not the fake one, this gives an empty list, and trayRightDown does
    // nothing.
    const auto *tray = dynamic_cast<FakeTray *>(&TrayIconService::instance());
    return tray != nullptr ? tray->calls : QStringList();
}

void QmlTestSupport::trayRightDown() {
    if (auto *tray = dynamic_cast<FakeTray *>(&TrayIconService::instance())) {
        tray->rightDown();
    }
}

QVariant QmlTestSupport::game(const QVariantMap &fields) {
    GameVO game;
    game.isSupport = fields.value(QStringLiteral("isSupport"), true).toBool();
    game.gameId = fields.value(QStringLiteral("gameId"), 1).toLongLong();
    game.name = fields.value(QStringLiteral("name"), QStringLiteral("Demo Game")).toString();
    game.type = enumField(fields, QStringLiteral("type"), GameType::mod3D);
    game.platform = enumField(fields, QStringLiteral("platform"), GamePlatformType::steam);
    game.modState = enumField(fields, QStringLiteral("modState"), SteloState::steloInstalled);
    game.configState = enumField(fields, QStringLiteral("configState"), ConfigState::installed);
    game.preferMode = enumField(fields, QStringLiteral("preferMode"), PreferMode::mode3D);
    // configStateCode is set only when given; otherwise it keeps GameVO's default.
    if (fields.contains(QStringLiteral("configStateCode"))) {
        game.configStateCode = fields.value(QStringLiteral("configStateCode")).toLongLong();
    }
    game.appId = optionalText(fields, QStringLiteral("appId"));
    game.tutorialUrl = optionalText(fields, QStringLiteral("tutorialUrl"));
    game.platformGameId = optionalText(fields, QStringLiteral("platformGameId"));
    game.platformGameSubId = optionalText(fields, QStringLiteral("platformGameSubId"));
    game.backgroundImageUrl = optionalText(fields, QStringLiteral("backgroundImageUrl"));
    return QVariant::fromValue(game);
}

QCoro::QmlTask QmlTestSupport::later(const QVariant &value, int ms) {
    return valueAfter(value, ms);
}

// The value is taken by copy because coroutine parameters are copied into the frame; a reference
// could dangle across the sleep.
QCoro::Task<QVariant> QmlTestSupport::valueAfter(QVariant value, int ms) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    emit laterResolved();
    co_return value;
}

} // namespace stelo::test
