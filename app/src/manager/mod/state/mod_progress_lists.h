#pragma once

// The operations in progress, one list of list entries per kind. A game is a member of a list
// when the list holds an entry with its id (the first one counts). The file operations add the
// entry when they start and drop it when they end; the states of the view records follow.

#include "manager/mod/list/stelo_list.h"

#include <QList>
#include <QSet>

#include <array>

namespace stelo {

enum class ModProgress {
    // The mod archive is being downloaded and recorded.
    installingMods,
    // A reinstallation (the archive downloaded again) runs.
    reinstallingMods,
    // An update after a fresh list load runs.
    updatingMods,
    // The configuration file is being downloaded and copied with an installation.
    installingConfigs,
    // The stored configuration file is being copied again.
    reinstallingConfigs,
    // The configuration file is being downloaded again and copied.
    updatingConfigs,
};

inline constexpr std::array<ModProgress, 6> kAllModProgress{
    ModProgress::installingMods,    ModProgress::reinstallingMods,    ModProgress::updatingMods,
    ModProgress::installingConfigs, ModProgress::reinstallingConfigs, ModProgress::updatingConfigs};

class ModProgressLists {
public:
    const QList<SteloGameBean> &list(ModProgress kind) const { return m_lists.at(index(kind)); }

    // A new list of the old entries and this one; readers holding the old list keep it.
    void add(ModProgress kind, const SteloGameBean &entry);
    // A new list without any entry of this id.
    void remove(ModProgress kind, qint64 gameId);
    bool contains(ModProgress kind, qint64 gameId) const;
    // The ids of a list, for lookups over many games.
    QSet<qint64> ids(ModProgress kind) const;

private:
    static std::size_t index(ModProgress kind) { return static_cast<std::size_t>(kind); }

    std::array<QList<SteloGameBean>, kAllModProgress.size()> m_lists;
};

} // namespace stelo
