#pragma once

// The database schema grows by ordered migrations; PRAGMA user_version holds the number of the
// last one applied. A migration only adds (tables, columns, indexes) and is never edited once
// released, so a file written by a newer build still serves this one.

class QSqlDatabase;

namespace stelo {

// The version the migrations lead to.
int latestSchemaVersion();
// Applies every migration above the file's version, each in its own transaction together with
// its version number. When the file's schema refuses a migration, its version is set to the one
// whose schema its tables hold and the migrations go on from there; a file whose tables match
// no version throws a damaged DatabaseError. Throws DatabaseError.
void migrateSchema(QSqlDatabase &connection);

} // namespace stelo
