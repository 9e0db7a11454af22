#include "ui/page/full/game/game_page_tab.h"

#include "l10n/s.h"

namespace stelo {

QString GamePageTab::text(Value tab) {
    static const char *const names[] = {"all",         "allSupport",   "installed", "origin3D",
                                        "installed3D", "notInstalled", "notStelo"};
    return QStringLiteral("GamePageTab.") + QLatin1String(names[tab]);
}

QString GamePageTabExt::title(GamePageTab::Value tab) {
    const S &s = S::current();
    switch (tab) {
    case GamePageTab::all:
        return s.str_overview();
    case GamePageTab::allSupport:
        return s.str_overview_3d();
    case GamePageTab::installed:
        return s.str_installed_games();
    case GamePageTab::origin3D:
        return s.str_native_3d_game();
    case GamePageTab::installed3D:
        return s.str_converted_3d_games();
    case GamePageTab::notInstalled:
        return s.str_uninstalled_convertible_games();
    case GamePageTab::notStelo:
        return s.str_not_stelo_3d();
    }
    return {};
}

QString GameSort::text(Value sort) {
    return sort == date ? QStringLiteral("GameSort.date") : QStringLiteral("GameSort.alphabetical");
}

} // namespace stelo
