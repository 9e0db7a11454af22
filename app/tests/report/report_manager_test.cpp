/*
 * Tests the report manager and its utilities against a local fake backend. Each report is posted
 * as a URL-encoded form of groupId, streamId and a body of nineteen fields separated by '|', which
 * decodeForm takes apart. The fixture writes a test machine under the log prefix and builds
 * ReportUtils from fixture sources. It answers the report path with code 0 and stores the
 * agreement as accepted, unless a subclass clears agreementStored before SetUp. The tests cover
 * field order and escaping, the success rule, failures and size or time limits, and a region that
 * sends nothing. They also cover holding reports until consent on a first start, and the caching
 * of machine values and choice of address.
 */
#include "manager/report/report_events.h"
#include "manager/report/report_manager.h"
#include "support/eventually.h"
#include "utils/consent/agreement_consent.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include "business/fake_backend.h"
#include "report/report_test_machine.h"
#include "support/await.h"
#include "support/http_get.h"
#include "support/qt_printers.h"
#include "support/scoped_variant.h"
#include "support/temp_log_folder.h"
#include "support/temp_prefix.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace stelo {
namespace {

const QString kGroupId = QStringLiteral("grp7k2m9x4q1zb");
const QString kStreamId = QStringLiteral("str3v8n6c0w5ya");
const QString kProbePath = QStringLiteral("/probe");

struct ReportForm {
    QStringList keys;
    QString groupId;
    QString streamId;
    // Splitting at '|' means an unescaped separator inside a value would show up as an extra
    // field, which is why tests assert nineteen.
    QStringList fields; // the line split at "|"
};

ReportForm decodeForm(const QByteArray &body) {
    const QUrlQuery query(QString::fromUtf8(body));
    ReportForm form;
    // The keys are kept in their sent order, so the tests can check the form's exact layout.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        form.keys.append(key);
    }
    form.groupId = query.queryItemValue(QStringLiteral("groupId"), QUrl::FullyDecoded);
    form.streamId = query.queryItemValue(QStringLiteral("streamId"), QUrl::FullyDecoded);
    // A missing body still splits into one empty field.
    form.fields = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).split(QLatin1Char('|'));
    return form;
}

// A start of the full edition after the user accepted the agreement on an earlier one, unless a
// test says otherwise.
class ReportManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The machine is written first, before the environment and the sources that the expected
        // field values come from are built.
        test::writeReportMachine(logs.prefix());
        environment = test::startedEnvironment();
        utils = std::make_unique<ReportUtils>(test::fixtureSources(*environment, driverVersion));
        // Every report succeeds with this reply unless a test installs another.
        backend.replyJson(ReportTarget::path(), R"({"code":0,"msg":"success"})");
        test::await(preferences.init());
        // agreementStored is read here, so a subclass must set it in its constructor for it to
        // take effect.
        if (agreementStored) {
            test::await(preferences.setBool(SpKeys::agreementAccepted(), true));
        }
    }

    // The fourth target value is the silence time-out; a short one lets stalled-server tests end
    // quickly.
    std::unique_ptr<ReportManager> manager(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return ReportManager::create({backend.origin() + ReportTarget::path(), kGroupId, kStreamId, timeout},
                                     *utils, consent);
    }

    QString logText() const { return logs.todayLines(QStringLiteral("main")).join(QLatin1Char('\n')); }

    bool waitForLog(const QString &text) const {
        // This polls until the text shows up, giving up after kFramesWaitMs.
        return QTest::qWaitFor([&] { return logText().contains(text); }, test::kFramesWaitMs);
    }

    // This needs at least one recorded request.
    ReportForm lastForm() const { return decodeForm(backend.requests().last().body); }

    // Region "cn" is the sending one; OtherRegionBuildsAndLogsTheLineButSendsNothing switches to
    // "fn" and nothing goes out.
    test::ScopedVariant variant{{"cn", "quorra", "stelo", "production", "official"}};
    test::TempLogFolder logs;
    bool agreementStored = true;
    SpUtil preferences;
    // Declared after preferences, so the store exists when consent is built on it.
    AgreementConsent consent{preferences};
    std::unique_ptr<Environment> environment;
    // This member is handed to the fixture sources; resetting it later changes the driver status
    // that the next report reads.
    std::optional<QString> driverVersion = QStringLiteral("2.1.0.5");
    std::unique_ptr<ReportUtils> utils;
    test::FakeBackend backend;
};

TEST_F(ReportManagerTest, StartAppIsPostedAsAFormOfNineteenFieldsFromTheMachine) {
    const auto reports = manager();
    test::await(reports->init());
    ASSERT_TRUE(waitForLog(QStringLiteral("[DEBUG/ReportManager][main]: Report success: ")));

    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests()[0].contentType, "application/x-www-form-urlencoded");
    const ReportForm form = lastForm();
    EXPECT_EQ(form.keys, (QStringList{"groupId", "streamId", "body"}));
    EXPECT_EQ(form.groupId, kGroupId);
    EXPECT_EQ(form.streamId, kStreamId);
    // On failure, the whole line is printed to show where the fields shifted.
    ASSERT_EQ(form.fields.size(), 19) << form.fields.join('|').toStdString();
    // The monitor value has a machine-dependent part after the colon, so only its prefix is
    // checked and the value is taken from the environment.
    const QString monitor = environment->deviceIds().monitor.value_or(QString());
    EXPECT_TRUE(monitor.startsWith(QStringLiteral("DELLU2720Q:"))) << monitor.toStdString();
    const QStringList expected{"Full",
                               "1.0.0.0",
                               "0",
                               "1",
                               "2.1.0.5",
                               monitor,
                               "",
                               "Stereo Book 15",
                               "Debian GNU/Linux 12 (bookworm)",
                               "Example CPU 9000",
                               form.fields[10],
                               "NVIDIA Corporation GA102 [GeForce RTX 3080]",
                               "BRD-77",
                               "AA:BB:CC:DD:EE:01",
                               "StereoBook15:MCU-7781",
                               "release",
                               "start_app",
                               "",
                               form.fields[18]};
    EXPECT_EQ(form.fields, expected);
    // Fields 10 and 18 are copied from the form into the expected list, so these patterns are
    // their real check: 16 uppercase hex digits or empty, and 14 digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$|^$")).match(form.fields[10]).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}$")).match(form.fields[18]).hasMatch());

    const QString log = logText();
    for (const char *line :
         {"[DEBUG/ReportManager][main]: init start",
          "[DEBUG/ReportManager][main]: commonFields initialized: ReportCommonFields(clientVariant: "
          "Full, appVersion: 1.0.0.0, aiDriverStatus: 1, aiDriverVersion: 2.1.0.5",
          "ipAddress: 192.168.1.20, reportTime: ", "[DEBUG/ReportManager][main]: init end",
          "[DEBUG/ReportManager][main]: reportEvent eventName=start_app params=null"}) {
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    }
    // The endpoint and its identifiers are settings of the build, never written to the log.
    EXPECT_FALSE(log.contains(kGroupId));
    EXPECT_FALSE(log.contains(kStreamId));
    EXPECT_FALSE(log.contains(backend.origin()));
}

TEST_F(ReportManagerTest, ParametersKeepTheirOrderAndSeparatorsInsideValuesCannotShiftFields) {
    const auto reports = manager();
    GameLaunchEvent launch;
    launch.gameName = QStringLiteral("Glacier Run");
    launch.displayMode = QStringLiteral("3D");
    launch.gameCategory = QStringLiteral("steam");
    launch.modVersion = QStringLiteral("1.2");
    EXPECT_TRUE(test::await(reports->reportEvent(GameLaunchEvent::eventName(), launch.toMap())));
    EXPECT_EQ(lastForm().fields.size(), 19);
    EXPECT_EQ(lastForm().fields[16], "game_launch");
    EXPECT_EQ(
        lastForm().fields[17],
        "game_name#Glacier Run;display_mode#3D;game_category#steam;mod_version#1.2;profile_version#null");
    EXPECT_TRUE(logText().contains("reportEvent eventName=game_launch params={game_name: Glacier Run, "
                                   "display_mode: 3D, game_category: steam, "
                                   "mod_version: 1.2, profile_version: null}"));

    GameModInstallCompleteEvent install;
    install.gameName = QStringLiteral("Ice|Fire; Part #2");
    install.installResult = QStringLiteral("success");
    install.errorCode = QStringLiteral("0");
    EXPECT_TRUE(test::await(reports->reportEvent(GameModInstallCompleteEvent::eventName(), install.toMap())));
    ASSERT_EQ(lastForm().fields.size(), 19);
    // Separators inside a value are replaced: "Ice|Fire; Part #2" becomes "Ice/Fire, Part ,2" ('|'
    // to '/', ';' and '#' to ','), so the field count stays nineteen.
    EXPECT_EQ(lastForm().fields[17], "game_name#Ice/Fire, Part ,2;install_result#success;error_code#0;"
                                     "mod_version#null;profile_version#null");

    const VideoPlayCompleteEvent video{QStringLiteral("3D"), 125};
    EXPECT_TRUE(test::await(reports->reportEvent(VideoPlayCompleteEvent::eventName(), video.toMap())));
    // The integer duration 125 is written as "125".
    EXPECT_EQ(lastForm().fields[17], "video_content_type#3D;play_duration#125");
}

TEST_F(ReportManagerTest, MachineValuesWithSeparatorsOrMissingLeaveNineteenFields) {
    ReportSources sources = test::fixtureSources(*environment, driverVersion);
    sources.macAddress = [] {
        return QString();
    };
    sources.gpuModel = [] {
        return QStringLiteral("Adapter | Pro");
    };
    ReportUtils bareUtils(sources);
    const auto reports = ReportManager::create({backend.origin() + ReportTarget::path(), kGroupId, kStreamId},
                                               bareUtils, consent);
    EXPECT_TRUE(test::await(reports->reportEvent(QStringLiteral("start_app"))));
    const ReportForm form = lastForm();
    ASSERT_EQ(form.fields.size(), 19);
    // In "Adapter | Pro" the pipe becomes '/', and the empty MAC leaves field 13 empty.
    EXPECT_EQ(form.fields[11], "Adapter / Pro");
    EXPECT_EQ(form.fields[13], "");
    // The unchanged field 14 shows that neither value shifted the fields after it.
    EXPECT_EQ(form.fields[14], "StereoBook15:MCU-7781");
}

TEST_F(ReportManagerTest, ARemovedDriverReportsStatusZeroAndTheVersionCollectedAtStart) {
    const auto reports = manager();
    test::await(reports->init());
    ASSERT_TRUE(waitForLog(QStringLiteral("Report success: ")));
    // The driver version is cleared after init has collected the fields.
    driverVersion.reset();
    EXPECT_TRUE(test::await(reports->reportEvent(QStringLiteral("video_play_complete"))));
    ASSERT_EQ(backend.requests().size(), 2);
    // The status reads the current source and drops to "0", while field 4 keeps the version
    // collected at start.
    EXPECT_EQ(lastForm().fields[3], "0");
    EXPECT_EQ(lastForm().fields[4], "2.1.0.5");
}

TEST_F(ReportManagerTest, OnlyStatus200WithCodeZeroIsSuccess) {
    // Success needs both HTTP 200 and a code of zero, whether number or text; the 202 case fails
    // despite code 0.
    const struct {
        const char *label;
        test::CannedReply reply;
        bool accepted;
        QString logLine;
    } cases[] = {
        {"number zero", {R"({"code":0})"}, true, "[DEBUG/ReportManager][main]: Report success: {\"code\":0}"},
        {"text zero",
         {R"({"code":"0","msg":"ok"})"},
         true,
         "Report success: {\"code\":\"0\",\"msg\":\"ok\"}"},
        {"code one",
         {R"({"code":1,"msg":"bad"})"},
         false,
         "[WARNING/ReportManager][main]: Report failed with code: 1, msg: bad"},
        {"no code", {R"({"msg":"bad"})"}, false, "Report failed with code: null, msg: bad"},
        {"not JSON",
         {"<html>busy</html>", "text/html"},
         false,
         "[ERROR/ReportManager][main]: Report exception: "},
        {"server error",
         {R"({"code":0})", "application/json", QHttpServerResponse::StatusCode::InternalServerError},
         false,
         "[WARNING/ReportManager][main]: Report HTTP error: 500"},
        {"other success status",
         {R"({"code":0})", "application/json", QHttpServerResponse::StatusCode::Accepted},
         false,
         "Report HTTP error: 202"},
    };
    // One manager serves every case, and each case replaces the canned reply before its report.
    const auto reports = manager();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        backend.reply(ReportTarget::path(), c.reply);
        EXPECT_EQ(test::await(reports->reportEvent(QStringLiteral("start_app"))), c.accepted);
        EXPECT_TRUE(logText().contains(c.logLine)) << c.logLine.toStdString();
    }
}

TEST_F(ReportManagerTest, UnreachableOrStalledEndpointFailsWithoutThrowing) {
    const auto refused = ReportManager::create(
        {test::refusingOrigin() + ReportTarget::path(), kGroupId, kStreamId}, *utils, consent);
    // A refused connection yields false and an exception in the log, not a thrown error.
    EXPECT_FALSE(test::await(refused->reportEvent(QStringLiteral("start_app"))));
    EXPECT_TRUE(logText().contains("[ERROR/ReportManager][main]: Report exception: "));

    test::SilentServer silent;
    const auto stalled = ReportManager::create(
        {silent.origin() + ReportTarget::path(), kGroupId, kStreamId, std::chrono::milliseconds(300)}, *utils,
        consent);
    // With a 300 ms silence time-out, the report against the mute server fails quickly.
    EXPECT_FALSE(test::await(stalled->reportEvent(QStringLiteral("start_app"))));
}

TEST_F(ReportManagerTest, AnOversizedOrEndlessAnswerIsCutOff) {
    ReportTarget target{backend.origin() + ReportTarget::path(), kGroupId, kStreamId};
    target.maxReplyBytes = 1024;
    // The body is about 100,000 bytes against a 1024-byte limit.
    backend.replyJson(ReportTarget::path(), R"({"code":0,"msg":")" + QByteArray(100'000, 'x') + R"("})");
    const auto small = ReportManager::create(target, *utils, consent);
    EXPECT_FALSE(test::await(small->reportEvent(QStringLiteral("start_app"))));
    EXPECT_TRUE(logText().contains("Report exception: The reply is larger than 1024 bytes and was aborted"));
    // A run of ten x characters proves the oversized reply text was not copied into the log.
    EXPECT_FALSE(logText().contains(QStringLiteral("xxxxxxxxxx")));

    // The deadline holds even while the connection stays within its silence time-out.
    test::SilentServer silent;
    target.url = silent.origin() + ReportTarget::path();
    // This target keeps the default silence time-out, so only the 300 ms overall deadline can end
    // the request.
    target.deadline = std::chrono::milliseconds(300);
    const auto stalled = ReportManager::create(target, *utils, consent);
    EXPECT_FALSE(test::await(stalled->reportEvent(QStringLiteral("start_app"))));
    EXPECT_TRUE(logText().contains("Report exception: The request took longer than 300 ms in all"));
}

TEST_F(ReportManagerTest, OtherRegionBuildsAndLogsTheLineButSendsNothing) {
    test::ScopedVariant global({"fn", "quorra", "stelo", "test", "official"});
    const auto reports = manager();
    // In region "fn" the report returns false without sending.
    EXPECT_FALSE(test::await(reports->reportEvent(QStringLiteral("start_app"))));
    // The short wait gives any stray request time to arrive before the check.
    QTest::qWait(50);
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_TRUE(logText().contains(QRegularExpression(QStringLiteral(
        R"(\[DEBUG/ReportManager\]\[main\]: reportEvent body=Full\|1\.0\.0\.0\|0\|1\|.*\|test\|start_app\|\|\d{14})"))));
}

// The first start of the full edition: the agreement dialog is open and not yet accepted.
class ReportFirstStartTest : public ReportManagerTest {
protected:
    // Set in the constructor so it is in place before the base SetUp reads it.
    ReportFirstStartTest() { agreementStored = false; }

    void SetUp() override {
        ReportManagerTest::SetUp();
        // This reply serves roundTripToTheServer's probe request, not reports.
        backend.replyJson(kProbePath, "{}");
    }

    // The reports the server received, in the order it received them.
    QList<ReportForm> receivedForms() const {
        QList<ReportForm> forms;
        for (const test::RecordedRequest &request : backend.requests()) {
            // Probe requests are left out, so only reports are decoded.
            if (request.path == ReportTarget::path()) {
                forms.append(decodeForm(request.body));
            }
        }
        return forms;
    }

    QStringList receivedEvents() const {
        QStringList names;
        for (const ReportForm &form : receivedForms()) {
            // Field 16 is the event name; value() gives an empty string for a short line.
            names.append(form.fields.value(16));
        }
        return names;
    }

    // A request of the test's own, answered by the server: a report sent before it has had its
    // turn on the loopback connection.
    void roundTripToTheServer() {
        QNetworkAccessManager network;
        EXPECT_EQ(test::httpGet(network, backend.origin() + kProbePath).status, 200);
    }
};

TEST_F(ReportFirstStartTest, EveryReportWaitsForTheAgreementAndStartAppGoesOnceWhenItIsAccepted) {
    const auto reports = manager();
    test::await(reports->init());
    GameLaunchEvent launch;
    launch.gameName = QStringLiteral("Glacier Run");
    // Before consent, init's start_app and this launch are both held, and reportEvent returns
    // false.
    EXPECT_FALSE(test::await(reports->reportEvent(GameLaunchEvent::eventName(), launch.toMap())));
    roundTripToTheServer();
    EXPECT_EQ(receivedEvents(), QStringList());
    EXPECT_TRUE(
        logText().contains(QStringLiteral("reportEvent held until the agreement is accepted: start_app")));
    EXPECT_TRUE(
        logText().contains(QStringLiteral("reportEvent held until the agreement is accepted: game_launch")));

    consent.accept();
    // An event while the held ones go out queues behind them.
    EXPECT_FALSE(test::await(reports->reportEvent(QStringLiteral("video_play_complete"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().count(QStringLiteral("Report success: ")) == 3; },
                                test::kFramesWaitMs));
    EXPECT_EQ(receivedEvents(), (QStringList{"start_app", "game_launch", "video_play_complete"}));
    const ReportForm start = receivedForms().first();
    EXPECT_EQ(start.fields[12], "BRD-77");
    EXPECT_EQ(start.fields[13], "AA:BB:CC:DD:EE:01");
    // Accepting also stores the agreement in preferences.
    EXPECT_TRUE(preferences.getBool(SpKeys::agreementAccepted()));

    // Once they are out, an event goes at once, and nothing held goes twice.
    EXPECT_TRUE(test::await(reports->reportEvent(QStringLiteral("video_play_complete"))));
    consent.accept();
    roundTripToTheServer();
    EXPECT_EQ(receivedEvents(),
              (QStringList{"start_app", "game_launch", "video_play_complete", "video_play_complete"}));
}

TEST_F(ReportFirstStartTest, ARunThatEndsBeforeTheAgreementIsAcceptedSendsNothing) {
    auto reports = manager();
    test::await(reports->init());
    // The manager is destroyed before consent, so its held start_app is never sent.
    reports.reset();
    consent.accept();
    roundTripToTheServer();
    EXPECT_EQ(receivedEvents(), QStringList());
    EXPECT_TRUE(
        logText().contains(QStringLiteral("reportEvent held until the agreement is accepted: start_app")));
}

TEST_F(ReportFirstStartTest, WithoutAnAgreementToWaitForStartAppGoesAtStart) {
    const struct {
        const char *label;
        const char *product;
        bool stored;
        const char *clientVariant;
    } cases[] = {
        {"lite edition, which never asks", "steloLite", false, "Lite"},
        {"full edition accepted on an earlier start", "stelo", true, "Full"},
    };
    // The log stays where the test began, whichever edition a case builds.
    const QString logFile = logs.todayFile(QStringLiteral("main"));
    const auto answered = [&logFile] {
        return QString::fromUtf8(test::readFileAt(logFile)).count(QStringLiteral("Report success: "));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const test::ScopedVariant edition({"cn", "quorra", c.product, "production", "official"});
        test::await(preferences.setBool(SpKeys::agreementAccepted(), c.stored));
        // Counting before each case lets the test check exactly one new report per case.
        const qsizetype before = receivedEvents().size();
        const qsizetype answeredBefore = answered();
        const auto reports = manager();
        test::await(reports->init());
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered() == answeredBefore + 1; }, test::kFramesWaitMs));
        ASSERT_EQ(receivedEvents().size(), before + 1);
        EXPECT_EQ(receivedEvents().last(), "start_app");
        EXPECT_EQ(receivedForms().last().fields[0], c.clientVariant);
    }
    // Neither case held a report.
    EXPECT_FALSE(test::readFileAt(logFile).contains("held until the agreement is accepted"));
}

TEST(ReportUtilsTest, AnEmptyMachineValueIsReadAgainAndAPresentOneIsKept) {
    test::TempPrefix prefix;
    auto environment = Environment::create(EnvironmentSources::machine());
    std::optional<QString> driverVersion;
    ReportSources sources = test::fixtureSources(*environment, driverVersion);
    int cpuReads = 0;
    int gpuReads = 0;
    sources.cpuModel = [&cpuReads] {
        // The first CPU read is empty, the second gives a value.
        return ++cpuReads == 1 ? QString() : QStringLiteral("Late CPU");
    };
    sources.gpuModel = [&gpuReads] {
        ++gpuReads;
        return QStringLiteral("Early GPU");
    };
    ReportUtils utils(sources);

    const ReportCommonFields first = test::await(utils.initializeCommonFields());
    // With no driver version the status is 0; an empty CPU read gives nullopt.
    EXPECT_EQ(first.cpuModel, std::nullopt);
    EXPECT_EQ(first.gpuModel, QStringLiteral("Early GPU"));
    EXPECT_EQ(first.aiDriverStatus, 0);
    EXPECT_EQ(first.aiDriverVersion, std::nullopt);
    const ReportCommonFields second = test::await(utils.initializeCommonFields());
    EXPECT_EQ(second.cpuModel, QStringLiteral("Late CPU"));
    // Two CPU reads against one GPU read show that an empty value is read again while a present
    // one is kept.
    EXPECT_EQ(cpuReads, 2);
    EXPECT_EQ(gpuReads, 1);
}

TEST(ReportUtilsTest, IpAddressIsTheFirstIpv4ThatIsNotLoopback) {
    const QHostAddress loopback4(QStringLiteral("127.0.0.1"));
    const QHostAddress loopback6(QStringLiteral("::1"));
    const QHostAddress linkLocal6(QStringLiteral("fe80::1"));
    const QHostAddress lan(QStringLiteral("10.0.0.5"));
    const QHostAddress wifi(QStringLiteral("192.168.0.2"));
    EXPECT_EQ(firstIpv4Address({loopback6, loopback4, linkLocal6, lan, wifi}), QStringLiteral("10.0.0.5"));
    // A list with no IPv4 that is not loopback, including an empty list, gives nullopt.
    EXPECT_EQ(firstIpv4Address({loopback4, loopback6}), std::nullopt);
    EXPECT_EQ(firstIpv4Address({}), std::nullopt);
}

} // namespace
} // namespace stelo
