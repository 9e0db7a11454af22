/*
 * Names a page state by its enum key; valueToKey gives the first-declared, lowercase spelling.
 */
#include "ui/mvvm/page_state.h"

#include <QMetaEnum>

namespace stelo {

QString PageState::name(Value state) {
    return QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(state));
}

} // namespace stelo
