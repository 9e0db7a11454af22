#pragma once

// The demo data set the local backend answers from (demo/backend/*.json, compiled in). Every
// "{base}" in it becomes the backend's own address, so download and picture addresses point
// back at it.

#include <QJsonObject>
#include <QString>

namespace stelo::devbackend {

struct DemoData {
    QJsonObject updateOffers;
    QJsonObject supportModules;
    QJsonObject gameFile;
    QJsonObject customAppInfo;

    // Throws std::runtime_error when a file is missing or not a JSON object.
    static DemoData load(const QString &origin);
};

} // namespace stelo::devbackend
