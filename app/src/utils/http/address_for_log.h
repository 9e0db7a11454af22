#pragma once

// Object-storage addresses can carry signed tokens in their query; log lines show an address
// without query and fragment.

#include <QString>
#include <QUrl>

namespace stelo {

inline QString addressForLog(const QString &address) {
    return QUrl(address).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace stelo
