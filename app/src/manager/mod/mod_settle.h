#pragma once

// Ending a folder's placing record, the one way every path takes (the removal at game end, the
// clean-up at start-up, a placement finding an earlier record): whatever stands in the folder
// that we did not put there, or put there and the user changed since, is the user's and is
// never deleted.

#include "manager/mod/mod_journal.h"

#include <QString>

namespace stelo {

// Takes our unchanged files out of folder (unless they are out already), deletes the parts a
// crash left beside the record's names, and puts the user's moved files back. Where something
// the user put or changed stands at the name of a moved file, it goes to the recovery folder
// beside the journal first, and the log says where. The record goes when all is done; true then.
bool settleRecord(const QString &downloadDir, ModJournal &journal, const QString &folder);

// "recovered" below the download folder.
inline const QString kModRecoveryName = QStringLiteral("recovered");

} // namespace stelo
