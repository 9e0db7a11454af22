#include "ui/router_config/fade_transition.h"

namespace stelo {

FadeTransition::FadeTransition(QObject *parent)
    : QObject(parent) {}

} // namespace stelo
