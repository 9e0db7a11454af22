#include "ui/page/main/full_main_page_state.h"

#include "flavors/f.h"

namespace stelo {

FullMainPageState::FullMainPageState(QObject *parent)
    : QObject(parent)
    , m_viewModel(new FullMainPageViewModel(this)) {
    m_tray.setTag(QStringLiteral("FullMainPage"));
    connect(&m_tray, &MainPageTray::windowChanged, this, &FullMainPageState::windowChanged);
}

FullMainPageState::~FullMainPageState() {
    m_viewModel->dispose();
}

QString FullMainPageState::liteTitle() {
    static const QString title = F::productName();
    return title;
}

void FullMainPageState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_tray.start();
    m_viewModel->init();
}

} // namespace stelo
