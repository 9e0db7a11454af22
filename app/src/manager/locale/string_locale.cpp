#include "manager/locale/string_locale.h"

namespace stelo {

StringLocale &StringLocale::getInstance() {
    static StringLocale instance;
    return instance;
}

} // namespace stelo
