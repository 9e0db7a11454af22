#pragma once

// The demo's update installers: small Windows programs built with the backend (the depth
// module's one installs the module's new version under Wine), served under "/storage/ota/<file>"
// with Range and If-Range, and described in the update offers with their real size and MD5. The
// offers of the application itself are forced and answered only when the backend runs with
// --forced-app-update.

#include <QByteArray>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace stelo::devbackend {

class OtaDemoFiles {
public:
    static void serve(QHttpServer &server);
    static void setForcedAppUpdate(bool enabled);

    // The offers of the demo data that are answered now, with size and MD5 of their files.
    static QJsonArray offers(const QJsonObject &updateOffers);
    // The installer of that name; empty for a name the demo does not have.
    static QByteArray content(const QString &fileName);
};

} // namespace stelo::devbackend
