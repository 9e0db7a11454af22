// What the QML pictures ask of the network before and after the user agrees.

#include "ui/widget/image/cached_network_factory.h"
#include "utils/consent/agreement_consent.h"
#include "utils/sp/sp_util.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/range_file_server.h"
#include "support/scoped_variant.h"
#include "support/temp_prefix.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace stelo {
namespace {

// Issues a GET through the given manager, waits with test::eventually until the reply finishes,
// and hands the reply to the caller, whose unique_ptr then deletes it; if it never finishes, the
// expectation fails but the unfinished reply is still returned.
std::unique_ptr<QNetworkReply> fetched(QNetworkAccessManager &manager, const QString &url) {
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    EXPECT_TRUE(test::eventually([&reply] { return reply->isFinished(); }));
    return reply;
}

TEST(CachedNetworkFactory, NoPictureIsFetchedBeforeTheUserAgrees) {
    const test::TempPrefix prefix;
    const test::ScopedVariant full({"cn", "quorra", "stelo", "production", "official"});
    SpUtil preferences;
    test::await(preferences.init());
    AgreementConsent consent(preferences);
    CachedNetworkFactory factory(consent);
    // The manager is made before consent is given and reused after it, so consent is checked for
    // each request, not when the manager is created.
    const std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
    test::RangeFileServer server;
    server.serveContent(QStringLiteral("cover.png"), QByteArrayLiteral("picture"));

    // Before consent the reply ends in an error while the server counts no request for the file,
    // so it was refused without reaching the network.
    const auto before = fetched(*manager, server.url(QStringLiteral("cover.png")));
    EXPECT_NE(before->error(), QNetworkReply::NoError);
    EXPECT_EQ(server.requestsFor(QStringLiteral("cover.png")), 0);

    // Accepting through the consent object the factory holds lets the same manager fetch: one
    // request reaches the server and the body arrives whole.
    consent.accept();
    const auto after = fetched(*manager, server.url(QStringLiteral("cover.png")));
    EXPECT_EQ(after->error(), QNetworkReply::NoError) << after->errorString().toStdString();
    EXPECT_EQ(after->readAll(), QByteArrayLiteral("picture"));
    EXPECT_EQ(server.requestsFor(QStringLiteral("cover.png")), 1);
}

} // namespace
} // namespace stelo
