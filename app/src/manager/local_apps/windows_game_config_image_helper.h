#pragma once

// Refreshes the two configuration pictures (tile and background) of the launcher games from
// the backend after a scan that changed, and merges them into the library.

#include "manager/local_apps/local_app_list.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace stelo {

class BusinessApi;
class LocalAppsRepo;

struct ConfigImageServices {
    std::function<BusinessApi &()> businessApi;
    std::function<bool()> isProductEnv;
};

class WindowsGameConfigImageHelper : public QObject {
    Q_OBJECT

public:
    WindowsGameConfigImageHelper(LocalAppsRepo &library, ConfigImageServices services);

    // Asks the backend for the pictures of the list's launcher games, stores them with the
    // list and reloads the library. Never throws: errors are logged and count as a failure.
    QCoro::Task<> onLocalGameLoad(LocalAppList list);
    // True when the backend answered (also with no pictures) or there was nothing to ask.
    QCoro::Task<bool> _loadConfigGameImage(LocalAppList list);

    bool lastLoadSuccess() const { return _lastLoadConfigGameImageSuccess; }
    qint64 lastLoadTimestamp() const { return _lastLoadConfigGameImageTimestamp; }
    // How old a successful refresh may grow: 4 hours in production, else 30 minutes.
    qint64 forceLoadInterval();

    // The launcher's word in the backend's game keys ("steam", "epic", "vortia"), else "".
    static QString platformWord(qint64 platformType);

signals:
    void loadFinished(bool success);

private:
    LocalAppsRepo &m_library;
    ConfigImageServices m_services;
    bool _lastLoadConfigGameImageSuccess = false;
    qint64 _lastLoadConfigGameImageTimestamp = 0;
    std::optional<qint64> m_forceLoadInterval;
};

} // namespace stelo
