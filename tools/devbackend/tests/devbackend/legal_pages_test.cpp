/*
 * Checks that the backend serves the user agreement and privacy pages at the paths the application
 * opens, for two brands in each of two regions. Inside each loop a ScopedVariant switches the
 * variant, so F's addresses follow the brand and region. fetch keeps only the path of each address
 * and asks this backend for it.
 */
#include "dev_backend.h"
#include "flavors/f.h"

#include "support/http_get.h"
#include "support/scoped_variant.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

class LegalPagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(backend.listen(0), 0); }

    // The page the application opens at address, asked of this backend (which listens on a port
    // of its own) at the same path.
    test::HttpReply fetch(const QString &address) {
        // The scheme and host of the application's address are replaced by the backend's origin,
        // so only the path is tested.
        return test::httpGet(network, backend.origin() + QUrl(address).path());
    }

    QString log;
    QTextStream logStream{&log};
    devbackend::DevBackend backend{logStream};
    QNetworkAccessManager network;
};

TEST_F(LegalPagesTest, ServesBothPagesEveryBrandAndRegionOpens) {
    for (const char *brand : {"quorra", "zendo"}) {
        for (const char *region : {"cn", "fn"}) {
            // The trace names the brand and region in any failure raised inside this scope.
            SCOPED_TRACE(std::string(brand) + "/" + region);
            test::ScopedVariant variant({region, brand, "stelo", "production", "official"});
            const QList<std::pair<QString, QByteArray>> pages{
                {F::userAgreementUrl(), "<h1>User Agreement</h1>"},
                {F::privacyUrl(), "<h1>Privacy Policy</h1>"}};
            for (const auto &[address, heading] : pages) {
                const test::HttpReply reply = fetch(address);
                EXPECT_EQ(reply.status, 200) << address.toStdString();
                EXPECT_TRUE(reply.contentType.startsWith("text/html")) << reply.contentType.toStdString();
                EXPECT_TRUE(reply.body.contains(heading)) << reply.body.toStdString();
            }
        }
    }
    // The backend's log records each served page with its path and status, and one of the opened
    // addresses ends in /EULA.html.
    EXPECT_TRUE(log.contains(QStringLiteral("/EULA.html status 200")));
}

} // namespace
} // namespace stelo
