#include "l10n/s_load_notifier.h"

namespace stelo {

SLoadNotifier &SLoadNotifier::instance() {
    static auto *instance = new SLoadNotifier();
    return *instance;
}

} // namespace stelo
