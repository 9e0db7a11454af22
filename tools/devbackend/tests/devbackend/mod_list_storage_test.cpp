/*
 * Checks the mod lists the backend serves under /storage/modlist. Each list is decoded with the
 * application's own ModListLoader, and every mod and config file an entry names is fetched.
 * Unknown or oddly formed names must get 404. get goes through HttpClient, and the second test
 * relies on it throwing HttpException for an error status.
 */
#include "dev_backend.h"
#include "manager/mod/list/mod_list_loader.h"
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "utils/http/http_client.h"

#include "support/await.h"
#include "support/qt_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class ModListStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(backend.listen(0), 0); }

    HttpResponse get(const QString &path) { return test::await(client.get(backend.origin() + path)); }
    SteloList list(const QString &path) {
        // The reply's data must hold a QJsonValue. If it does not, std::get throws
        // std::bad_variant_access and the test fails there.
        return ModListLoader::decodeModList(std::get<QJsonValue>(get(path).data));
    }

    QString log;
    QTextStream logStream{&log};
    devbackend::DevBackend backend{logStream};
    HttpClient client;
};

TEST_F(ModListStorageTest, ServesTheDemoListsWithEveryFileTheyName) {
    const SteloList current = list(QStringLiteral("/storage/modlist/stelo_mod_list.json"));
    QStringList ids;
    for (const SteloGameBean &entry : current.games) {
        ids << SteloGameBeanExt::gamePlatformInfo(entry)->platformGameId;
        QStringList files;
        if (entry.modFile) {
            // On this backend, mod files are served under /mods/ and config files under /configs/.
            EXPECT_TRUE(entry.modFile->url.startsWith(backend.origin() + QStringLiteral("/mods/")));
            files << entry.modFile->url;
        }
        if (entry.configFile) {
            EXPECT_TRUE(entry.configFile->url.startsWith(backend.origin() + QStringLiteral("/configs/")));
            files << entry.configFile->url;
        }
        for (const QString &url : files) {
            // The origin is cut off to get the path. get throws on a failing status, so a named
            // file that is not served becomes a failure that names its URL.
            EXPECT_NO_THROW(get(url.mid(backend.origin().size()))) << url.toStdString();
        }
    }
    // The demo prefix's Steam games with one that it does not hold, then an Epic and a Vortia game.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("2310"), QStringLiteral("4420"), QStringLiteral("5530"),
                                QStringLiteral("7040"), QStringLiteral("8810"), QStringLiteral("9910"),
                                QStringLiteral("Sandpiper"), QStringLiteral("vt-1007")}));
    // The beta list holds as many entries as the current one.
    EXPECT_EQ(list(QStringLiteral("/storage/modlist/stelo_mod_list_beta.json")).games.size(),
              current.games.size());
    // The v1 list holds exactly three entries.
    EXPECT_EQ(list(QStringLiteral("/storage/modlist/stelo_mod_list_v1.json")).games.size(), 3);
}

TEST_F(ModListStorageTest, UnknownOrOddNamesAreNotFound) {
    // A path-escaping name with encoded slashes and a name with the wrong extension must both be
    // answered like a missing file.
    for (const char *name : {"missing.json", "..%2Fbackend%2Fgame_file.json", "stelo_mod_list.txt"}) {
        try {
            get(QStringLiteral("/storage/modlist/") + QLatin1String(name));
            // This line is reached only when get did not throw, that is, when the name was served.
            ADD_FAILURE() << name;
        } catch (const HttpException &error) {
            EXPECT_EQ(error.statusCode(), 404) << name;
        }
    }
}

} // namespace
} // namespace stelo
