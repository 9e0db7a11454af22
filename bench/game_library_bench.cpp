// The library page's reads for 2,000 games: a tab's sorted list (getGamePageData, both orders)
// and the search with pinyin and initials, against a plain case-insensitive substring filter of
// the names (what a page without pinyin would do). The pinyin search is measured warm (the keys
// of the names are made once and kept, as on the page) and cold (every name transliterated).

#include "static_library.h"
#include "ui/page/full/game/game_page_view_model.h"
#include "ui/page/library/game_library_source.h"
#include "utils/text/pinyin.h"

#include <benchmark/benchmark.h>

namespace {

using namespace stelo;

constexpr int kGames = 2000;

// Half Latin names, half Chinese names of two to four ideographs, in all mod states.
QString nameOf(int index) {
    static const QString ideographs =
        QString::fromUtf8("原神王者荣耀天涯明月刀古剑奇谭仙侠传说黑神话悟空永劫无间");
    if (index % 2 == 0) {
        return QStringLiteral("Game Title %1").arg(index);
    }
    QString name;
    for (int part = 0; part < 2 + index % 3; ++part) {
        name.append(ideographs.at((index * 7 + part * 5) % ideographs.size()));
    }
    return name + QString::number(index);
}

GameVOList makeGames() {
    GameVOList games;
    for (int index = 0; index < kGames; ++index) {
        GameVO game;
        game.isSupport = true;
        game.gameId = index + 1;
        game.name = nameOf(index);
        game.modState = static_cast<SteloState>(index % 7);
        game.type = index % 5 == 0 ? GameType::origin3D : GameType::mod3D;
        game.platform = GamePlatformType::steam;
        game.showTag = 1;
        game.addTimeMillis = index % 3 == 0 ? -1 : 1000 + index;
        games.append(game);
    }
    return games;
}

struct Page {
    bench::StaticLibrary library;
    GamePageViewModel viewModel{library};

    explicit Page(GameSort::Value sort) {
        library.games = makeGames();
        // Every step of the reload ends at once here, so the view model is ready on return.
        const QCoro::Task<> started = viewModel.init();
        viewModel.setGameSort(sort);
    }
};

void BM_GetGamePageData(benchmark::State &state) {
    Page page(static_cast<GameSort::Value>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.viewModel.getGamePageData(GamePageTab::allSupport));
    }
}
BENCHMARK(BM_GetGamePageData)
    ->Arg(GameSort::date)
    ->Arg(GameSort::alphabetical)
    ->Unit(benchmark::kMicrosecond);

void BM_PinyinSearchWarm(benchmark::State &state) {
    const GameVOList games = makeGames();
    for (const GameVO &game : games) {
        PinyinSearch::keyOf(game.name);
    }
    for (auto _ : state) {
        const QString query = PinyinSearch::normalizeQuery(QStringLiteral("ys"));
        int matches = 0;
        for (const GameVO &game : games) {
            matches += PinyinSearch::matches(PinyinSearch::keyOf(game.name), query) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_PinyinSearchWarm)->Unit(benchmark::kMicrosecond);

void BM_PinyinKeysCold(benchmark::State &state) {
    const GameVOList games = makeGames();
    for (auto _ : state) {
        for (const GameVO &game : games) {
            const QString lower = game.name.toLower();
            benchmark::DoNotOptimize(PinyinHelper::getPinyin(lower));
            benchmark::DoNotOptimize(PinyinHelper::getShortPinyin(lower));
        }
    }
}
BENCHMARK(BM_PinyinKeysCold)->Unit(benchmark::kMicrosecond);

void BM_PlainSubstringFilter(benchmark::State &state) {
    const GameVOList games = makeGames();
    for (auto _ : state) {
        int matches = 0;
        for (const GameVO &game : games) {
            matches += game.name.contains(QStringLiteral("ys"), Qt::CaseInsensitive) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_PlainSubstringFilter)->Unit(benchmark::kMicrosecond);

// What the page does on a keystroke: filter, then read the three sections and four chips.
void BM_KeystrokeOnThePage(benchmark::State &state) {
    Page page(GameSort::date);
    const GamePageTab::Value tabs[] = {GamePageTab::installed3D, GamePageTab::notStelo,
                                       GamePageTab::origin3D};
    for (auto _ : state) {
        page.viewModel.filter(QStringLiteral("g"));
        for (const GamePageTab::Value tab : tabs) {
            benchmark::DoNotOptimize(page.viewModel.getGamePageData(tab));
        }
    }
}
BENCHMARK(BM_KeystrokeOnThePage)->Unit(benchmark::kMicrosecond);

} // namespace
