#include "ui/shell/app_main.h"

#include "dimension/dimension.h"
#include "engine_bridge/host_runner.h"
#include "flavors/f.h"
#include "manager/environment/environment.h"
#include "manager/init/init_mgr.h"
#include "manager/locale/language_region_repo.h"
#include "manager/locale/string_locale.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/engine_services.h"
#include "ui/shell/stelo_app_binding.h"
#include "ui/shell/window_frame.h"
#include "ui/theme/brand_theme_manager.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

namespace stelo {
namespace {

const QUrl rootWindowUrl(QStringLiteral("qrc:/qt/qml/Stelo/src/ui/shell/AppWindow.qml"));

} // namespace

AppMain::AppMain(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine) {
    EngineServices::install(m_engine);
}

AppMain::~AppMain() = default;

QCoro::Task<> AppMain::run() {
    const OwnerGuard guard(this);
    const Dimension &dimension = Dimension::getInstance();
    // The executable is the host runner: the native plugins beside it register before anything
    // else starts, once the variant is fixed so that their load reaches the log files.
    m_hostRunner = std::make_unique<HostRunner>(QCoreApplication::applicationDirPath());
    BrandThemeManager::getInstance().setCurrentTheme(BrandThemeManager::themeFor(dimension.themeColor()));
    SteloAppBinding::ensureInitialized();
    runDetached(InitMgr::getInstance().init(), QStringLiteral("init"));
    StringLocale::instance();
    co_await guarded(guard, Environment::getInstance().waitForDataReady());
    runDetached(runAppWhenLanguageReady(), QStringLiteral("main"));
    prepareWindow();
}

void AppMain::prepareWindow() {
    if (Dimension::getInstance().isFull()) {
        whenWindowReady(&WindowFrame::applyFullEditionGeometry);
    }
}

QCoro::Task<> AppMain::runAppWhenLanguageReady() {
    const OwnerGuard guard(this);
    co_await guarded(guard, LanguageRegionRepo::getInstance().waitForDataReady());
    if (!runApp()) {
        // Without its window the application cannot be used or closed: end it.
        QCoreApplication::exit(1);
    }
}

bool AppMain::runApp() {
    LanguageRegionRepo::getInstance().applyPlatformLocale();
    const bool full = Dimension::getInstance().isFull();
    QQmlComponent component(m_engine, rootWindowUrl);
    if (!component.isReady()) {
        log.e("main", QStringLiteral("cannot load the root window: ") + component.errorString());
        return false;
    }
    std::unique_ptr<QObject> root(component.createWithInitialProperties({
        {QStringLiteral("title"), F::selfWindowTitle()},
        {QStringLiteral("router"), QVariant::fromValue(SteloRouterConfig::getConfig())},
        {QStringLiteral("liteEdition"), !full},
    }));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (window == nullptr) {
        log.e("main", QStringLiteral("cannot build the root window: ") + component.errorString());
        return false;
    }
    root.release();
    m_window.reset(window);
    // The full edition sizes and shows its window itself; the lite edition keeps the host's.
    if (!full) {
        window->show();
    }
    const auto callbacks = std::exchange(m_windowCallbacks, {});
    for (const auto &callback : callbacks) {
        callback(window);
    }
    emit windowReady(window);
    return true;
}

void AppMain::whenWindowReady(std::function<void(QQuickWindow *)> callback) {
    if (m_window) {
        callback(m_window.get());
    } else {
        m_windowCallbacks << std::move(callback);
    }
}

} // namespace stelo
