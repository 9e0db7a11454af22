/*
 * Checks the backend's report endpoint with the application's own ReportManager. Accepted reports
 * must be appended to reportFile one line each. Nothing may be sent before the user agreement is
 * accepted. A form missing its fields must be refused with code 1 and not recorded. The fixture
 * passes the report file path to the backend and sets the variant to the cn/quorra test
 * environment. It builds the consent on the preferences that SetUp initialises.
 */
#include "dev_backend.h"
#include "manager/report/report_manager.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/http_get.h"
#include "support/scoped_variant.h"
#include "support/temp_prefix.h"
#include "utils/consent/agreement_consent.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class ReportEndpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(backend.listen(0), 0);
        // The preferences are loaded before any test sets the agreement flag or the consent reads
        // it.
        test::await(preferences.init());
    }

    // The application's reports from this machine, to the local backend.
    std::unique_ptr<ReportManager> manager() {
        ReportSources sources = ReportSources::machine();
        // The environment source hands out the fixture's environment. As a fixture member it
        // outlives the manager each test holds.
        sources.environment = [this]() -> Environment & {
            return *environment;
        };
        // utils is kept in the fixture because the manager is built on *utils. It must outlive the
        // manager that manager() returns.
        utils = std::make_unique<ReportUtils>(sources);
        // The group and stream ids are made-up values. The first test checks that the group id
        // never reaches the backend's log.
        return ReportManager::create({backend.origin() + ReportTarget::path(),
                                      QStringLiteral("devgroup000001"), QStringLiteral("devstream00001")},
                                     *utils, consent);
    }

    QStringList reportedLines() const {
        QFile file(reportFile);
        // A report file that does not exist yet means nothing has been recorded, so the result is
        // an empty list.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    test::TempPrefix prefix;
    SpUtil preferences;
    AgreementConsent consent{preferences};
    // The report file lies inside this test's own prefix root, so each test starts with none.
    QString reportFile = prefix.root() + QStringLiteral("/reports.log");
    QString log;
    QTextStream logStream{&log};
    devbackend::DevBackend backend{logStream, reportFile};
    // The variant's "test" environment field appears in each recorded line as |test|.
    test::ScopedVariant china{{"cn", "quorra", "stelo", "test", "official"}};
    std::unique_ptr<Environment> environment = Environment::create(EnvironmentSources::machine());
    std::unique_ptr<ReportUtils> utils;
};

TEST_F(ReportEndpointTest, TheApplicationsReportsAreAcceptedAndAppendedLineByLine) {
    // The agreement is accepted before the manager is built, so its reports are sent at once.
    test::await(preferences.setBool(SpKeys::agreementAccepted(), true));
    const auto reports = manager();

    EXPECT_TRUE(test::await(reports->reportEvent(QStringLiteral("start_app"))));
    EXPECT_TRUE(test::await(
        reports->reportEvent(QStringLiteral("video_play_complete"),
                             ReportParams{{QStringLiteral("video_content_type"), QStringLiteral("2D")},
                                          {QStringLiteral("play_duration"), 61}})));

    const QStringList lines = reportedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Full|"))) << lines[0].toStdString();
    // Nineteen fields means eighteen '|' separators in a full line.
    EXPECT_EQ(lines[0].split(QLatin1Char('|')).size(), 19);
    EXPECT_TRUE(lines[1].contains(
        QStringLiteral("|test|video_play_complete|video_content_type#2D;play_duration#61|")));
    EXPECT_TRUE(log.contains(QStringLiteral(" POST /bexa2nd/dataproxy/message code 0 line Full|")));
    // The backend logs the recorded line but not the group id.
    EXPECT_FALSE(log.contains(QStringLiteral("devgroup000001")));
}

TEST_F(ReportEndpointTest, OnAFirstStartNothingIsRecordedBeforeTheAgreementIsAccepted) {
    const auto reports = manager();
    test::await(reports->init());
    QNetworkAccessManager network;
    // This plain request after init gives any report sent during init time to reach the backend
    // before the checks below.
    test::httpGet(network, backend.origin() + QStringLiteral("/"));
    EXPECT_TRUE(reportedLines().isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("POST ") + ReportTarget::path()));

    consent.accept();
    // After acceptance the start report arrives asynchronously, so the test polls until a line
    // appears or kFramesWaitMs runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reportedLines().isEmpty(); }, test::kFramesWaitMs));
    // After a second round trip there must still be exactly one line, so acceptance sent a single
    // report.
    test::httpGet(network, backend.origin() + QStringLiteral("/"));
    const QStringList lines = reportedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Full|"))) << lines[0].toStdString();
    // A start report carries no parameters, so its parameter field is empty between two '|'.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("|test|start_app||"))) << lines[0].toStdString();
}

TEST_F(ReportEndpointTest, AFormWithoutItsFieldsIsRefusedAndNotRecorded) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(backend.origin() + ReportTarget::path()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    // This form carries only groupId and body, without the other fields the endpoint needs.
    QNetworkReply *reply = network.post(request, QByteArray("groupId=g&body=x"));
    test::await([](QNetworkReply *pending) -> QCoro::Task<> {
        co_await pending;
    }(reply));
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    // The refusal still comes back as HTTP 200; the JSON body's code of 1 is what marks it.
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    reply->deleteLater();
    EXPECT_EQ(answer.value(QStringLiteral("code")).toInt(), 1);
    EXPECT_TRUE(reportedLines().isEmpty());
}

} // namespace
} // namespace stelo
