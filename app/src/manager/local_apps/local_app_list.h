#pragma once

// The library's records are shared: the lists, the merge and the picture refresh change the
// same record objects, and storing a record writes its new id back into it.

#include "utils/struct/local_app.h"

#include <QList>

#include <memory>

namespace stelo {

using LocalAppPtr = std::shared_ptr<LocalApp>;
using LocalAppList = QList<LocalAppPtr>;

} // namespace stelo
