#include "manager/win3d/win3d_control.h"

#include "utils/log/fe_log.h"

namespace stelo {

Win3DControl &Win3DControl::getInstance() {
    static Win3DControl instance;
    return instance;
}

void Win3DControl::globalOpen(bool) {
    log.w(QStringLiteral("Win3DControl"), QStringLiteral("globalOpen called before init, skip"));
}

} // namespace stelo
