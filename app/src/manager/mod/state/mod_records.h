#pragma once

// The mod repository's records are shared: the stored-row list, the installed pairs and the
// writers (the 2D/3D preference, an installation copying values from the earlier row) see and
// change the same row objects.

#include "manager/local_apps/local_app_list.h"
#include "utils/struct/pair.h"
#include "utils/struct/stelo_game_dao.h"

#include <QList>

#include <memory>

namespace stelo {

using SteloGameDaoPtr = std::shared_ptr<SteloGameDao>;
using SteloGameDaoList = QList<SteloGameDaoPtr>;
// A stored mod row and the installed, selected game it belongs to.
using InstalledGame = Pair<SteloGameDaoPtr, LocalAppPtr>;
using InstalledGameList = QList<InstalledGame>;

} // namespace stelo
