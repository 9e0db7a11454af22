#include "ui/page/main/full_main_page_view_model.h"

#include "flavors/f.h"
#include "l10n/s.h"
#include "l10n/s_load_notifier.h"
#include "ui/router_config/route_match.h"

namespace stelo {
namespace {

QVariantMap tabEntry(FullPageTab tab, const QString &text) {
    return {{QStringLiteral("tab"), static_cast<int>(tab)}, {QStringLiteral("text"), text}};
}

QVariantMap group(const QString &icon, const QString &title, const QVariantList &tabs) {
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("title"), title}, {QStringLiteral("tabs"), tabs}};
}

} // namespace

FullMainPageViewModel::FullMainPageViewModel(QObject *parent)
    : BaseViewModel(parent)
    , m_selectTab(static_cast<int>(FullPageTab::game)) {
    connect(&SLoadNotifier::instance(), &SLoadNotifier::loaded, this, &FullMainPageViewModel::groupsChanged);
}

void FullMainPageViewModel::init() {
    changeState(PageState::normal);
}

void FullMainPageViewModel::setSelectTab(int tab) {
    m_selectTab = tab;
    emit selectTabChanged();
}

QVariantList FullMainPageViewModel::tabGroups() {
    const S &s = S::current();
    QVariantList groups{group(QStringLiteral("images/ic_game.svg"), s.str_game(),
                              {tabEntry(FullPageTab::game, s.str_my_games())})};
    if (F::showVideoSection()) {
        groups << group(QStringLiteral("images/ic_video.svg"), s.str_video(),
                        {tabEntry(FullPageTab::video3d, s.str_3d_video_player()),
                         tabEntry(FullPageTab::videoOrvex, s.str_orvex_video_3d())});
    }
    return groups;
}

} // namespace stelo
