// The configuration-file side of the mod repository: download, copy into the game's settings
// folder and the state code kept in the row.

#include "manager/database/local_database.h"
#include "manager/mod/game_config_files.h"
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/scoped_mark.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "utils/log/fe_log.h"

namespace stelo {
namespace {

// Gives the number as text, or "null" when there is none, for the log lines below.
QString textOf(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

// Streams through the repository's own file network manager with the configured inactivity
// timeout; whileAlive ends the call with OwnerGone if the repository is destroyed while the
// download is under way.
QCoro::Task<bool> Windows3DModRepo::_downloadConfig(SteloGameDao row, QString md5) {
    co_return co_await whileAlive(
        downloadConfig(&m_fileNetwork, std::move(row), std::move(md5), m_services.downloadInactivityTimeout));
}

// The rows are copied into plain values for restoreUserConfigFiles; a game whose file could not be
// put back is only logged, and nothing is retried or stored.
QCoro::Task<> Windows3DModRepo::_restoreUserConfigFiles(SteloGameDaoList rows) {
    QList<SteloGameDao> values;
    for (const SteloGameDaoPtr &row : rows) {
        values.append(*row);
    }
    const QList<SteloGameDao> notBack = co_await whileAlive(restoreUserConfigFiles(values));
    for (const SteloGameDao &row : notBack) {
        log.w(kModConfigTag,
              QStringLiteral("the user's configuration file of %1 stays kept").arg(row.gameName));
    }
}

// Every pair is handed to the copy, but results are read back only for pairs whose row has
// useConfigFile true. The results are matched to those pairs by index, up to the shorter list:
// with three pairs whose second is false, kept holds the first and third, and they take checked[0]
// and checked[1]. Each of them takes its state code, and any code other than configCopied makes it
// failed.
QCoro::Task<InstalledGameList> Windows3DModRepo::_copyGameConfigFiles(InstalledGameList pairs) {
    QList<GamePair> values;
    InstalledGameList kept;
    for (const InstalledGame &pair : pairs) {
        values.append({*pair.first, *pair.second});
        if (pair.first->useConfigFile == true) {
            kept.append(pair);
        }
    }
    const QList<GamePair> checked = co_await whileAlive(copyGameConfigFiles(values));
    InstalledGameList failed;
    for (qsizetype index = 0; index < kept.size() && index < checked.size(); ++index) {
        kept.at(index).first->configStateCode = checked.at(index).first.configStateCode;
        if (checked.at(index).first.configStateCode != configCopied) {
            failed.append(kept.at(index));
        }
    }
    co_return failed;
}

// Fills in missing state codes and stores the rows without reloading; the rows are shared
// pointers, so the filled codes also land in the objects the callers hold.
QCoro::Task<> Windows3DModRepo::_updateGameDao(SteloGameDaoList rows) {
    QStringList items;
    for (const SteloGameDaoPtr &row : rows) {
        items << QStringLiteral("%1/%2/%3")
                     .arg(row->gameName,
                          row->useConfigFile == true ? QStringLiteral("true") : QStringLiteral("false"),
                          textOf(row->configStateCode));
    }
    log.d(kModDatabaseTag, QStringLiteral("_updateGameDao ") + items.join(QStringLiteral(", ")));
    // Empty input still logs, but touches no database.
    if (rows.isEmpty()) {
        co_return;
    }
    // A row with no configStateCode takes the code of the first stored row with the same game
    // name.
    for (const SteloGameDaoPtr &row : rows) {
        if (row->configStateCode) {
            continue;
        }
        for (const SteloGameDaoPtr &stored : m_supportGamesInDb) {
            if (stored->gameName == row->gameName) {
                row->configStateCode = stored->configStateCode;
                break;
            }
        }
    }
    // Reads the database itself rather than supportGamesInDb, so a row no longer stored is left
    // out by id and never written back.
    const SteloGameDaoList storedRows = co_await whileAlive(m_services.database().steloGameDaos().readAll());
    QSet<qint64> storedIds;
    for (const SteloGameDaoPtr &stored : storedRows) {
        storedIds.insert(stored->id);
    }
    SteloGameDaoList kept;
    for (const SteloGameDaoPtr &row : rows) {
        if (storedIds.contains(row->id)) {
            kept.append(row);
        }
    }
    const QList<qint64> ids = co_await whileAlive(m_services.database().steloGameDaos().putAll(kept));
    Q_UNUSED(ids)
}

// Runs in the game's turn; the key differs for update and reinstall, so only an identical queued
// call shares this call's result.
QCoro::Task<bool> Windows3DModRepo::reConfigGame(qint64 gameId, bool update) {
    co_return co_await m_gate.run<bool>(gameId, QStringLiteral("reconfig/%1").arg(update),
                                        [this, gameId, update] { return _reConfigGameNow(gameId, update); });
}

QCoro::Task<bool> Windows3DModRepo::_reConfigGameNow(qint64 gameId, bool update) {
    std::optional<InstalledGame> pair;
    for (const InstalledGame &each : m_installed3DGames) {
        if (each.first->gameId == gameId) {
            pair = each;
            break;
        }
    }
    const std::optional<SteloGameBean> entry = findEntry(gameId);
    log.d(kModConfigTag, QStringLiteral("reConfigGame %1 version %2")
                             .arg(entry ? entry->name : QStringLiteral("null"),
                                  entry && entry->configFile ? QString::number(entry->configFile->version)
                                                             : QStringLiteral("null")));
    // Without an installed, selected pair or a list entry, returns false before any progress mark
    // is set.
    if (!pair || !entry) {
        co_return false;
    }
    const ModProgress kind = update ? ModProgress::updatingConfigs : ModProgress::reinstallingConfigs;
    // The mark is added now and removed on every exit, including OwnerGone; progressEnd does
    // nothing once the repository is gone.
    ScopedMark marked([this, kind, &entry] { addProgress(kind, *entry); }, progressEnd(kind, gameId));
    std::optional<SteloGameDao> listRow;
    QString listMd5;
    // Only an update hands reconfigureGame the list's current row and md5; otherwise both stay
    // empty.
    if (update) {
        listRow = SteloGameBeanExt::toDao(*entry);
        listMd5 = entry->configFile ? entry->configFile->md5 : QString();
    }
    const GamePair values{*pair->first, *pair->second};
    const ConfigReconfigure outcome = co_await whileAlive(
        reconfigureGame(&m_fileNetwork, values, listRow, listMd5, m_services.reconfigurePause,
                        m_services.downloadInactivityTimeout));
    // The outcome's configuration fields go into the shared stored row before it is written. The
    // returned value is outcome.copied, whatever the write does.
    pair->first->configVersion = outcome.row.configVersion;
    pair->first->configUrl = outcome.row.configUrl;
    pair->first->configStateCode = outcome.row.configStateCode;
    const SteloGameDaoList rows{pair->first};
    co_await _updateGameDao(rows);
    co_return outcome.copied;
}

} // namespace stelo
