#include "manager/mod/windows_3d_mod_repo.h"

namespace stelo {

Windows3DModRepo &Windows3DModRepo::getInstance() {
    static auto *instance = new Windows3DModRepo();
    return *instance;
}

QCoro::Task<> Windows3DModRepo::initInternal() {
    co_return;
}

QCoro::Task<> Windows3DModRepo::autoCheckAndUpdateMods() {
    co_return;
}

} // namespace stelo
