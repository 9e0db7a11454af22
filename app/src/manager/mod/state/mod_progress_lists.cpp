/*
 * Changes a kind's list by copying it, editing the copy and assigning it back rather than editing
 * it in place. Membership by game id is answered by a linear scan, or by a set built from the list
 * for many lookups.
 */
#include "manager/mod/state/mod_progress_lists.h"

#include <algorithm>

namespace stelo {

void ModProgressLists::add(ModProgress kind, const SteloGameBean &entry) {
    QList<SteloGameBean> next = m_lists.at(index(kind));
    next.append(entry);
    m_lists.at(index(kind)) = std::move(next);
}

void ModProgressLists::remove(ModProgress kind, qint64 gameId) {
    QList<SteloGameBean> next = m_lists.at(index(kind));
    // removeIf drops every entry with the id, so one remove ends the mark even if the game was
    // added twice.
    next.removeIf([gameId](const SteloGameBean &entry) { return entry.id == gameId; });
    m_lists.at(index(kind)) = std::move(next);
}

bool ModProgressLists::contains(ModProgress kind, qint64 gameId) const {
    const QList<SteloGameBean> &entries = list(kind);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [gameId](const SteloGameBean &entry) { return entry.id == gameId; });
}

QSet<qint64> ModProgressLists::ids(ModProgress kind) const {
    QSet<qint64> ids;
    for (const SteloGameBean &entry : list(kind)) {
        ids.insert(entry.id);
    }
    return ids;
}

} // namespace stelo
