#pragma once

// The parameters of a usage event in the order they are written into the report line: an
// ordered list, because a map would sort the keys. A null QVariant is written as "null".

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace stelo {

using ReportParams = QList<QPair<QString, QVariant>>;

} // namespace stelo
