#include "ui/tray/tray_icon_service.h"

#include "ui/tray/system_tray_icon_service.h"

namespace stelo {
namespace {

TrayIconService *s_override = nullptr;

} // namespace

TrayIconService &TrayIconService::instance() {
    if (s_override != nullptr) {
        return *s_override;
    }
    static SystemTrayIconService system;
    return system;
}

void TrayIconService::setInstance(TrayIconService *service) {
    s_override = service;
}

void TrayIconService::addListener(TrayListener *listener) {
    if (!m_listeners.contains(listener)) {
        m_listeners << listener;
    }
}

void TrayIconService::removeListener(TrayListener *listener) {
    m_listeners.removeAll(listener);
}

// A listener may remove itself while it is told: each round works on a copy.
void TrayIconService::notifyMouseDown() {
    for (TrayListener *listener : QList<TrayListener *>(m_listeners)) {
        listener->onTrayIconMouseDown();
    }
}

void TrayIconService::notifyRightMouseDown() {
    for (TrayListener *listener : QList<TrayListener *>(m_listeners)) {
        listener->onTrayIconRightMouseDown();
    }
}

void TrayIconService::notifyRightMouseUp() {
    for (TrayListener *listener : QList<TrayListener *>(m_listeners)) {
        listener->onTrayIconRightMouseUp();
    }
}

void TrayIconService::notifyMenuItemClick(const TrayMenuItem &item) {
    for (TrayListener *listener : QList<TrayListener *>(m_listeners)) {
        listener->onTrayMenuItemClick(item);
    }
}

} // namespace stelo
