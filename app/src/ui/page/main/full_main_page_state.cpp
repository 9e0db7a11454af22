#include "ui/page/main/full_main_page_state.h"

#include "flavors/f.h"
#include "l10n/s.h"
#include "ui/bridge/window_actions.h"
#include "utils/log/fe_log.h"

namespace stelo {
namespace {

const QString kTag = QStringLiteral("FullMainPage");

} // namespace

FullMainPageState::FullMainPageState(QObject *parent)
    : QObject(parent)
    , m_tray(TrayIconService::instance())
    , m_viewModel(new FullMainPageViewModel(this)) {}

FullMainPageState::~FullMainPageState() {
    m_tray.removeListener(this);
    m_viewModel->dispose();
}

QString FullMainPageState::liteTitle() {
    static const QString title = F::productName();
    return title;
}

void FullMainPageState::setWindow(QWindow *window) {
    if (window != m_window) {
        m_window = window;
        emit windowChanged();
    }
}

void FullMainPageState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_tray.addListener(this);
    addTrayIcon();
    m_viewModel->init();
}

void FullMainPageState::addTrayIcon() {
    const S &s = S::current();
    m_tray.setIcon(F::trayIconPath());
    m_tray.setToolTip(liteTitle());
    m_tray.setContextMenu({TrayMenuItem{QStringLiteral("open"), s.str_open()},
                           TrayMenuItem{QStringLiteral("exit"), s.str_exit()}});
}

void FullMainPageState::onTrayIconMouseDown() {
    log.d(kTag, "onTrayIconMouseDown");
    WindowActions::restore(m_window);
}

void FullMainPageState::onTrayIconRightMouseDown() {
    log.d(kTag, "onTrayIconRightMouseDown");
    m_tray.popUpContextMenu();
}

void FullMainPageState::onTrayIconRightMouseUp() {
    log.d(kTag, "onTrayIconRightMouseUp");
}

void FullMainPageState::onTrayMenuItemClick(const TrayMenuItem &item) {
    log.d(kTag, QStringLiteral("onTrayMenuItemClick ") + item.key + QLatin1Char(' ') + item.label);
    if (item.key == QLatin1String("exit")) {
        m_tray.destroy();
        WindowActions::exitApplication();
    } else if (item.key == QLatin1String("open")) {
        WindowActions::restore(m_window);
    }
}

} // namespace stelo
