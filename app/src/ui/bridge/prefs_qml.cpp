#include "ui/bridge/prefs_qml.h"

#include "utils/async/run_detached.h"
#include "utils/sp/sp_util.h"

namespace stelo {

PrefsQml::PrefsQml(QObject *parent)
    : QObject(parent) {}

bool PrefsQml::getBool(const QString &key) {
    return SpUtil::getInstance().getBool(key);
}

void PrefsQml::setBool(const QString &key, bool value) {
    runDetached(SpUtil::getInstance().setBool(key, value), QStringLiteral("Prefs"));
}

} // namespace stelo
