#include "support/ui/fake_tray.h"

namespace stelo::test {

void FakeTray::setContextMenu(const QList<TrayMenuItem> &items) {
    menu = items;
    QStringList described;
    for (const TrayMenuItem &item : items) {
        described << item.key + QLatin1Char('=') + item.label;
    }
    calls << "setContextMenu " + described.join(QLatin1Char(','));
}

void FakeTray::choose(const QString &key) {
    for (const TrayMenuItem &item : menu) {
        if (item.key == key) {
            notifyMenuItemClick(item);
            return;
        }
    }
    notifyMenuItemClick(TrayMenuItem{key, key});
}

} // namespace stelo::test
