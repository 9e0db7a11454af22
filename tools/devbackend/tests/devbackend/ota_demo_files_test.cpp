/*
 * Checks OTA offers against the files the backend serves under /storage/ota. Size and MD5 must
 * match the served bytes. A resumed download by Range is honoured only while If-Range matches the
 * ETag built from the MD5. The forced application offer appears only under
 * OtaDemoFiles::setForcedAppUpdate. Each installer's version resource, read through WindowsAPI
 * inside a TempPrefix, must hold the offered version. fetch sends raw QNetworkAccessManager
 * requests so the status and Content-Range header can be seen directly.
 */
#include "business/client_stack.h"
#include "dev_backend.h"
#include "dimension/dimension.h"
#include "ota_demo_files.h"
#include "utils/windows/windows_api.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// status stays 0 when the reply carries no HTTP status, for example when the connection failed.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
};

class OtaDemoFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        ASSERT_NE(backend.listen(0), 0);
        stack = std::make_unique<test::ClientStack>(backend.origin() + QStringLiteral("/api"));
    }
    // The forced-update switch is static state shared by all tests, so it is cleared here and the
    // next test starts without the forced offer.
    void TearDown() override { devbackend::OtaDemoFiles::setForcedAppUpdate(false); }

    Fetched fetch(const QString &url, const QByteArray &range = {}, const QByteArray &ifRange = {}) {
        QNetworkRequest request{QUrl(url)};
        if (!range.isEmpty()) {
            request.setRawHeader("Range", range);
        }
        if (!ifRange.isEmpty()) {
            request.setRawHeader("If-Range", ifRange);
        }
        QNetworkReply *reply = network.get(request);
        // The coroutine finishes only when the reply has finished, and test::await waits on that
        // coroutine.
        test::await([](QNetworkReply *pending) -> QCoro::Task<> {
            co_await pending;
        }(reply));
        Fetched fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                        reply->rawHeader("Content-Range")};
        // Everything needed has been copied into fetched by now, so the reply is handed back for
        // deletion.
        reply->deleteLater();
        return fetched;
    }

    QString log;
    QTextStream logStream{&log};
    devbackend::DevBackend backend{logStream};
    std::unique_ptr<test::ClientStack> stack;
    QNetworkAccessManager network;
};

TEST_F(OtaDemoFilesTest, OffersDescribeTheServedFilesAndTheRestComesByRange) {
    // Version "0" is below any offered version, so the depth module is always offered here.
    const auto offers = test::await(stack->api.queryOTA({{{ModuleType::nerinDepth3d, QStringLiteral("0")}}}));
    ASSERT_TRUE(offers.isSuccess());
    ASSERT_EQ(offers.data()->size(), 1);
    const OTAInfo offer = offers.data()->first();

    const Fetched whole = fetch(offer.url);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), offer.size);
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(whole.body, QCryptographicHash::Md5).toHex()),
              offer.md5);

    // The ETag is the offered MD5 in double quotes, and it is sent back as If-Range.
    const QByteArray etag = '"' + offer.md5.toLatin1() + '"';
    // For an N-byte file, bytes=1000- gives a 206 with the body from offset 1000 and Content-Range
    // "bytes 1000-(N-1)/N".
    const Fetched rest = fetch(offer.url, "bytes=1000-", etag);
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(rest.body, whole.body.mid(1000));
    EXPECT_EQ(rest.contentRange,
              "bytes 1000-" + QByteArray::number(offer.size - 1) + '/' + QByteArray::number(offer.size));
    // A stale If-Range makes the backend ignore the range and send the whole file with 200.
    EXPECT_EQ(fetch(offer.url, "bytes=1000-", "\"changed\"").status, 200);
    // A name the demo does not offer is not served.
    EXPECT_EQ(fetch(backend.origin() + QStringLiteral("/storage/ota/other.exe")).status, 404);
}

TEST_F(OtaDemoFilesTest, TheForcedApplicationOfferNeedsTheOption) {
    const QList<QueryOTAInfo> asked{{ModuleType::stelo, QStringLiteral("1.0.0.0")}};
    const auto without = test::await(stack->api.queryOTA({asked}));
    ASSERT_TRUE(without.isSuccess());
    EXPECT_TRUE(without.data()->isEmpty());

    devbackend::OtaDemoFiles::setForcedAppUpdate(true);
    const auto with = test::await(stack->api.queryOTA({asked}));
    ASSERT_TRUE(with.isSuccess());
    ASSERT_EQ(with.data()->size(), 1);
    EXPECT_TRUE(with.data()->first().isForce);
    // The offered size equals the length of the content OtaDemoFiles holds for that file name.
    EXPECT_EQ(with.data()->first().size,
              devbackend::OtaDemoFiles::content(with.data()->first().fileName).size());
}

// Each installer the demo offers is a Windows program whose version resource holds the offered
// version: what the depth module's installer leaves in place is what the application then reads.
TEST_F(OtaDemoFilesTest, EveryOfferedInstallerIsAWindowsProgramOfTheOfferedVersion) {
    devbackend::OtaDemoFiles::setForcedAppUpdate(true);
    // An empty version for the depth module still gets an offer.
    const QList<QueryOTAInfo> asked{{ModuleType::nerinDepth3d, QString()},
                                    {ModuleType::stelo, QStringLiteral("1.0.0.0")},
                                    {ModuleType::steloLite, QStringLiteral("1.0.0.0")}};
    const auto offers = test::await(stack->api.queryOTA({asked}));
    ASSERT_TRUE(offers.isSuccess());
    ASSERT_EQ(offers.data()->size(), 3);
    test::TempPrefix prefix;
    for (const OTAInfo &offer : *offers.data()) {
        const Fetched served = fetch(offer.url);
        ASSERT_EQ(served.status, 200) << offer.fileName.toStdString();
        EXPECT_EQ(served.body.size(), offer.size);
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(served.body, QCryptographicHash::Md5).toHex()),
                  offer.md5);
        // The file is written to drive_c/ota so that the Windows path C:\ota\<name> below resolves
        // to it through the prefix.
        ASSERT_FALSE(
            prefix.writeFile(QStringLiteral("drive_c/ota/") + offer.fileName, served.body).isEmpty());
        EXPECT_EQ(WindowsAPI::_getFileVersion(QStringLiteral("C:\\ota\\") + offer.fileName), offer.version)
            << offer.fileName.toStdString();
    }
}

} // namespace
} // namespace stelo
