#pragma once

// The columns of the three collections, in the order of their property ids (property names
// sorted code unit by code unit). Each table is created by the schema migrations with exactly
// these columns after its "id".

#include "manager/database/record_columns.h"
#include "utils/struct/local_app.h"
#include "utils/struct/stelo_game_dao.h"
#include "utils/struct/windows_3d_media.h"

#include <QList>

namespace stelo {

QList<RecordColumn<LocalApp>> localAppColumns();
QList<RecordColumn<SteloGameDao>> steloGameDaoColumns();
QList<RecordColumn<Windows3DMedia>> windows3DMediaColumns();

} // namespace stelo
