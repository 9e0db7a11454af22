#pragma once

// Fetching this device's mod list: the backend names the list's address for the device and its
// 3D display, the list is then downloaded from object storage and read in the current format,
// else in the older one. Owns the repository's two HTTP clients: one for the list (short
// time-outs) and one for archive and configuration downloads.

#include "manager/mod/list/stelo_list.h"
#include "manager/mod/list/windows_3d_mod_list_bean.h"
#include "utils/http/http_client.h"

#include <QCoroTask>
#include <QJsonValue>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace stelo {

class BusinessApi;
class Environment;

struct ModListServices {
    std::function<Environment &()> environment;
    std::function<BusinessApi &()> businessApi;
    // Of the list client; the default is 5 s to connect and 10 s to receive.
    HttpClientOptions jsonClientOptions{{}, std::chrono::seconds(5), std::chrono::seconds(10)};
    // Of both clients; none lets every request go at once.
    HttpClient::Gate gate;
};

class ModListLoader {
public:
    explicit ModListLoader(ModListServices services);
    ~ModListLoader();

    // Makes both clients on the first call; later calls do nothing.
    void _initHttpClients();
    // The client for archive and configuration downloads (default options); null until
    // _initHttpClients ran.
    HttpClient *downloadClient() const { return m_downloadClient.get(); }

    // Asks the backend for the list address and the recognised display and hands both to
    // Environment; on any failure Environment falls back to the stored or the default address.
    // Environment.modJsonUrl holds an address afterwards.
    QCoro::Task<> _getModJsonByDeviceInfos();
    // Downloads and reads the list at Environment.modJsonUrl; none on any failure, logged.
    QCoro::Task<std::optional<SteloList>> _loadConfigJson();

    // A decoded document in the current format, else in the older one (converted). Throws
    // JsonDecodeError when it is neither.
    static SteloList decodeModList(const QJsonValue &document);

    // A list of thousands of games takes longer than a frame to read, so the text is read on a
    // worker; only the older format's id conversion, which keeps process-wide state, runs on the
    // UI thread.
    struct DecodedModList {
        std::optional<SteloList> current;
        std::optional<Windows3dModListBean> older;
        // Why the document is in neither format.
        QString error;
    };
    static DecodedModList decodeDocument(const QJsonValue &document);
    static DecodedModList decodeText(const QByteArray &text);
    // The list of a decoded document; throws JsonDecodeError with its error when there is none.
    static SteloList toList(DecodedModList decoded);

private:
    ModListServices m_services;
    std::unique_ptr<HttpClient> m_jsonClient;
    std::unique_ptr<HttpClient> m_downloadClient;
    bool m_httpClientsReady = false;
};

} // namespace stelo
