// The mod list's hot paths: reading a current-format list of 5,000 entries (against a plain
// QJsonDocument parse of the same bytes) and rebuilding the view records of every entry for a
// library of 2,000 installed games (against matching each entry by a linear search of the
// library, as the rule reads).

#include "manager/mod/list/mod_list_loader.h"
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "manager/mod/state/support_games.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace stelo;

// With every second app taking a list entry's Steam id, 1,000 of the 2,000 apps match one of the
// 5,000 entries.
constexpr int kEntries = 5000;
constexpr int kInstalled = 2000;

// The first entry has no leading comma; every third id (0, 3, 6, …) has use_config_file true.
// Entry id gets Steam id 10000 + 7·id, e.g. id 5 gets "10035".
QByteArray listBytes() {
    QByteArray games;
    for (int id = 0; id < kEntries; ++id) {
        games +=
            QStringLiteral(
                R"(%1{"id":%2,"name":"Game %2","platforms":[1],"game_type":1,"game_source":1,)"
                R"("use_config_file":%3,"steam_config":{"steam_id":"%4","mod_relative_path":"Game %2/bin",)"
                R"("config_path_type":1,"config_relative_path":"Game %2/c.ini","show_tag":1},)"
                R"("mod_file":{"version":3,"md5":"0123456789abcdef0123456789abcdef","url":"https://s/m/%2.zip"},)"
                R"("config_file":{"version":2,"md5":"0123456789abcdef0123456789abcdef","url":"https://s/c/%2"},)"
                R"("cover_image_url":"https://s/i/%2.jpg"})")
                .arg(id == 0 ? QString() : QStringLiteral(","))
                .arg(id)
                .arg(id % 3 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(10000 + id * 7)
                .toUtf8();
    }
    return R"({"update_time":1700000000000,"games":[)" + games + "]}";
}

// Every second installed game is on the list; half of those have a stored row.
struct Library {
    std::optional<SteloList> list;
    LocalAppList apps;
    InstalledGameList installed;
    ModProgressLists progress;

    Library() {
        // Decoded from the same bytes the parse benchmarks read.
        list = ModListLoader::decodeModList(QJsonDocument::fromJson(listBytes()).object());
        SteloGameDaoList rows;
        for (int index = 0; index < kInstalled; ++index) {
            // An even index i takes list entry i's Steam id, so it can match; an odd index takes
            // 900000 + i, which no entry carries.
            const int steamId = index % 2 == 0 ? 10000 + index * 7 : 900000 + index;
            auto app = std::make_shared<LocalApp>(QString::number(steamId),
                                                  QStringLiteral("App %1").arg(index), QString());
            app->platformType = 3;
            app->launchCmd = QStringLiteral("steam://rungameid/%1").arg(steamId);
            app->addTimeMillis = index;
            apps.append(app);
            // Every fourth index, which is always even and so always a matching app, gets a stored
            // row from list entry index: 500 rows in all.
            if (index % 4 == 0) {
                rows.append(std::make_shared<SteloGameDao>(SteloGameBeanExt::toDao(list->games.at(index))));
            }
        }
        installed = SupportGames::installed3DGamesInfo(rows, apps);
        // Marks entries 10 and 20 as in progress, so the view records also take the progress path.
        progress.add(ModProgress::installingMods, list->games.at(10));
        progress.add(ModProgress::updatingConfigs, list->games.at(20));
    }
};

// Built once on first use and shared by the three view benchmarks, so its cost stays out of their
// timings.
const Library &library() {
    static const Library instance;
    return instance;
}

// JSON parsing alone, to set beside BM_ParseModList, which parses the same bytes and also decodes
// them.
void BM_QJsonDocumentParse(benchmark::State &state) {
    const QByteArray bytes = listBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QJsonDocumentParse)->Unit(benchmark::kMillisecond);

void BM_ParseModList(benchmark::State &state) {
    const QByteArray bytes = listBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ModListLoader::decodeModList(QJsonDocument::fromJson(bytes).object()));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseModList)->Unit(benchmark::kMillisecond);

void BM_AllSupportGames(benchmark::State &state) {
    const Library &lib = library();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SupportGames::allSupportGames(lib.list, lib.apps, lib.installed, lib.progress));
    }
}
BENCHMARK(BM_AllSupportGames)->Unit(benchmark::kMillisecond);

// For each of the 5,000 entries, scans up to 2,000 apps with matchGameBean and, once an app
// matched, scans the installed pairs for a row with the entry's id. That is up to 10 million match
// calls per pass, hence Iterations(3).
void BM_AllSupportGamesLinearMatch(benchmark::State &state) {
    const Library &lib = library();
    for (auto _ : state) {
        GameVOList games;
        for (const SteloGameBean &entry : lib.list->games) {
            const LocalApp *app = nullptr;
            for (const LocalAppPtr &candidate : lib.apps) {
                if (SupportGames::matchGameBean(*candidate, entry)) {
                    app = candidate.get();
                    break;
                }
            }
            const SteloGameDao *row = nullptr;
            for (const InstalledGame &pair : lib.installed) {
                if (app != nullptr && pair.first->gameId == entry.id) {
                    row = pair.first.get();
                    break;
                }
            }
            games.append(SupportGames::supportGameVO(entry, app, row, lib.progress));
        }
        benchmark::DoNotOptimize(games);
    }
}
BENCHMARK(BM_AllSupportGamesLinearMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NotSupportGames(benchmark::State &state) {
    const Library &lib = library();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SupportGames::notSupportGames(lib.list, lib.apps));
    }
}
BENCHMARK(BM_NotSupportGames)->Unit(benchmark::kMillisecond);

} // namespace
