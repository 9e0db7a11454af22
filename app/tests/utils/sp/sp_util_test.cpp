/*
 * Exercises the SpUtil preference store, which keeps its values in one JSON file under a temporary
 * user profile. Each test opens a store by awaiting init(), reads with typed getters, and writes
 * with setters whose awaited result says whether the file was written. The cases cover damaged,
 * foreign and odd files at start-up, values surviving a reopen with exact 64-bit integers, failed
 * and overlapping writes, and writes before init. They also cover a file that cannot be read, and
 * a writer process killed mid-write that must still leave one whole version behind.
 */
#include "dimension/dimension.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include "support/await.h"
#include "support/owned_process.h"
#include "support/qt_printers.h"
#include "support/temp_prefix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

namespace stelo {
namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one read the
// same; callers check QFile::exists separately where the difference matters.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SpUtilTest : public ::testing::Test {
protected:
    void SetUp() override { Dimension::getInstance().initDimension(); }

    // The path comes from SpUtil itself, and the first test shows it lies under the fixture's
    // temporary prefix, so tests never touch a real profile.
    QString path() const { return SpUtil::defaultFilePath(); }

    // Makes the parent folders first so a file can be planted before any store exists; a failed
    // ASSERT_TRUE here only returns from this helper, not from the calling test.
    void writeStore(const QByteArray &content) const {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Awaits init() before handing the store out, so every caller sees a store that has already
    // read its file or given up on it.
    static std::unique_ptr<SpUtil> open() {
        auto store = std::make_unique<SpUtil>();
        test::await(store->init());
        return store;
    }

    test::TempPrefix prefix;
};

TEST_F(SpUtilTest, FileLivesInTheApplicationSupportFolder) {
    // Pins the whole path below the profile, so any change to a folder name or the file name shows
    // up here.
    EXPECT_EQ(path(), prefix.userProfile() + QStringLiteral("/AppData/Roaming/quorra/3D Parallax Harbor/"
                                                            "shared_preferences.json"));
}

TEST_F(SpUtilTest, OpensEachKindOfFile) {
    struct Case {
        const char *name;
        std::optional<QByteArray> content;
        bool fileRemains; // false: the damaged file is deleted at start-up
        const char *language;
        bool agreement;
        qint64 lastUpdate;
    };
    // Read from the rows: only input that fails to parse as JSON is deleted at start-up. JSON that
    // parses but is not an object, an empty file, or a lone byte-order mark is kept and read as
    // holding nothing. Members without the "stelo.p." prefix, or with a value of the wrong type,
    // are ignored and read as the default.
    const Case cases[] = {
        {"no file", std::nullopt, false, "system", false, 0},
        {"empty file", QByteArray(), true, "system", false, 0},
        {"array", "[]", true, "system", false, 0},
        {"number", "1", true, "system", false, 0},
        {"null", "null", true, "system", false, 0},
        {"invalid JSON", "{bad", false, "system", false, 0},
        {"cut short", R"({"stelo.p.key_language":"ja_)", false, "system", false, 0},
        {"two values", "{} {}", false, "system", false, 0},
        {"foreign members", R"({"key_language":"de_DE","other.p.key_language":"fr_FR","x":1})", true,
         "system", false, 0},
        {"own members",
         R"({"stelo.p.key_language":"ja_JP","stelo.p._agreement_accepted":true,)"
         R"("stelo.p.mod_last_update_key":1733961600123,"key_language":"de_DE"})",
         true, "ja_JP", true, 1733961600123},
        {"byte-order mark", "\xEF\xBB\xBF{\"stelo.p.key_language\":\"ja_JP\"}", true, "ja_JP", false, 0},
        {"byte-order mark and blanks", "\xEF\xBB\xBF \r\n\t{\"stelo.p.key_language\":\"ja_JP\"}\r\n", true,
         "ja_JP", false, 0},
        {"blanks around", "\n\t {\"stelo.p.key_language\":\"ja_JP\"} \r\n", true, "ja_JP", false, 0},
        {"byte-order mark before an array", "\xEF\xBB\xBF[]", true, "system", false, 0},
        {"byte-order mark alone", "\xEF\xBB\xBF", true, "system", false, 0},
        {"members of other types",
         R"({"stelo.p.key_language":5,"stelo.p._agreement_accepted":"yes",)"
         R"("stelo.p.mod_last_update_key":1.5})",
         true, "system", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no file, so the row without content really opens an absent file and
        // not one left by the row before.
        QFile::remove(path());
        if (c.content) {
            writeStore(*c.content);
        }
        const auto store = open();
        EXPECT_TRUE(store->isOpen());
        EXPECT_EQ(store->getString(SpKeys::language(), QStringLiteral("system")),
                  QString::fromUtf8(c.language));
        EXPECT_EQ(store->getBool(SpKeys::agreementAccepted()), c.agreement);
        EXPECT_EQ(store->getInt(SpKeys::modLastUpdate()), c.lastUpdate);
        // These keys appear in no row, so reading their defaults shows that no foreign member
        // leaks through under another name.
        EXPECT_EQ(store->getString(SpKeys::lastModUrl(), QString()), QString());
        EXPECT_EQ(store->getString(SpKeys::otaItem(QStringLiteral("ModuleType.stelo")), QString()),
                  QString());
        EXPECT_EQ(QFile::exists(path()), c.fileRemains);
        if (c.fileRemains) {
            // The comparison is byte-exact, so a leading byte-order mark, blanks or foreign
            // members must all survive the open untouched.
            EXPECT_EQ(readFile(path()), *c.content) << "opening never rewrites the file";
        }
    }
}

TEST_F(SpUtilTest, ValuesSurviveAReopenWithTheirTypes) {
    const qint64 epochMillis = 1733961600123;
    const qint64 beyondDouble = (qint64(1) << 53) + 1; // a double would round it
    {
        const auto store = open();
        EXPECT_TRUE(
            test::await(store->setString(SpKeys::lastModUrl(), QStringLiteral("https://x/mods.json"))));
        EXPECT_TRUE(test::await(store->setBool(SpKeys::agreementAccepted(), true)));
        EXPECT_TRUE(test::await(store->setInt(SpKeys::modLastUpdate(), epochMillis)));
        EXPECT_TRUE(test::await(store->setInt(QStringLiteral("big"), beyondDouble)));
        EXPECT_TRUE(test::await(store->setInt(QStringLiteral("negative"), -42)));
    }
    // The first store is destroyed at the closing brace above, so this reopen reads only what
    // reached the file.
    const auto reopened = open();
    EXPECT_EQ(reopened->getString(SpKeys::lastModUrl(), QString()), QStringLiteral("https://x/mods.json"));
    EXPECT_TRUE(reopened->getBool(SpKeys::agreementAccepted()));
    EXPECT_EQ(reopened->getInt(SpKeys::modLastUpdate()), epochMillis);
    EXPECT_EQ(reopened->getInt(QStringLiteral("big")), beyondDouble);
    EXPECT_EQ(reopened->getInt(QStringLiteral("negative")), -42);

    const QByteArray bytes = readFile(path());
    EXPECT_TRUE(bytes.contains(R"("stelo.p.mod_last_update_key":1733961600123)")) << bytes.constData();
    // Setters store keys under the "stelo.p." prefix, and the integer is written as its exact
    // digits: 2^53 + 1 = 9007199254740993, which a double would round to 9007199254740992.
    EXPECT_TRUE(bytes.contains(R"("stelo.p.big":9007199254740993)")) << bytes.constData();
    EXPECT_TRUE(QJsonDocument::fromJson(bytes).isObject());
}

TEST_F(SpUtilTest, FailedWriteReportsFalseAndKeepsTheValueForThisRun) {
    const auto store = open();
    // The brand folder is a plain file, so the store's folder cannot be made.
    const QString brandFolder = QFileInfo(QFileInfo(path()).absolutePath()).absolutePath();
    QDir().mkpath(QFileInfo(brandFolder).absolutePath());
    QFile blocker(brandFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The write fails because the store's folder cannot be created below a plain file, yet the
    // getter still returns the new value for the rest of this run, and no file appears.
    EXPECT_FALSE(test::await(store->setString(SpKeys::language(), QStringLiteral("de_DE"))));
    EXPECT_EQ(store->getString(SpKeys::language(), QStringLiteral("system")), QStringLiteral("de_DE"));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SpUtilTest, OverlappingWritesEndWithTheNewestValues) {
    const auto store = open();
    std::vector<QCoro::Task<bool>> writes;
    for (int i = 1; i <= 20; ++i) {
        // The tasks are not awaited yet, so all twenty writes are outstanding together; the getter
        // already returns each new value, so memory is updated before any write completes.
        writes.push_back(store->setInt(QStringLiteral("counter"), i));
        // Read at once, before any write has reached the file.
        EXPECT_EQ(store->getInt(QStringLiteral("counter")), i);
    }
    writes.push_back(store->setString(QStringLiteral("last"), QStringLiteral("done")));
    // Awaited in start order; every write must report success, and the reopen below must find the
    // last values (20 and "done"), not an earlier snapshot.
    for (QCoro::Task<bool> &write : writes) {
        EXPECT_TRUE(test::await(std::move(write)));
    }
    const auto reopened = open();
    EXPECT_EQ(reopened->getInt(QStringLiteral("counter")), 20);
    EXPECT_EQ(reopened->getString(QStringLiteral("last"), QString()), QStringLiteral("done"));
}

// A store whose init() never ran reports itself closed, fails the write, and reads the default
// false although the file holds true; the file keeps its exact bytes.
TEST_F(SpUtilTest, WritesBeforeOpeningFailAndTouchNothing) {
    writeStore(R"({"stelo.p._agreement_accepted":true})");
    SpUtil store;
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(test::await(store.setBool(SpKeys::agreementAccepted(), false)));
    EXPECT_FALSE(store.getBool(SpKeys::agreementAccepted()));
    EXPECT_EQ(readFile(path()), QByteArray(R"({"stelo.p._agreement_accepted":true})"));
}

TEST_F(SpUtilTest, UnreadableFileIsKeptAndNotOverwritten) {
    const QByteArray content = R"({"stelo.p._agreement_accepted":true})";
    writeStore(content);
    // Root reads any file whatever its mode; a link to a folder cannot be opened by anyone.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_TRUE(QFile::remove(path()));
        ASSERT_TRUE(QDir().mkpath(prefix.root() + QStringLiteral("/folder")));
        ASSERT_TRUE(QFile::link(prefix.root() + QStringLiteral("/folder"), path()));
    } else {
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::Permissions()));
    }

    const auto store = open();
    // A file that exists but cannot be read leaves the store closed, so the write below fails
    // rather than replacing contents the store never saw.
    EXPECT_FALSE(store->isOpen());
    EXPECT_FALSE(store->getBool(SpKeys::agreementAccepted()));
    EXPECT_FALSE(test::await(store->setBool(SpKeys::agreementAccepted(), false)));

    if (asRoot) {
        EXPECT_TRUE(QFileInfo(path()).isSymLink());
    } else {
        // Permissions are given back before reading, so the check can open the file and confirm it
        // kept its original bytes.
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_EQ(readFile(path()), content);
    }
}

// Two versions of a large store, each telling which it is, so a torn file cannot pass for either.
QByteArray storeVersion(int version) {
    QJsonObject object;
    object.insert(QStringLiteral("stelo.p.version"), version);
    // Four mebi-characters of 'a' for version 0 or 'b' for version 1 make each write long, so the
    // kill below can land partway through one.
    object.insert(QStringLiteral("stelo.p.payload"), QString(4 * 1024 * 1024, QChar(u'a' + version)));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The writer process that the crash test starts and kills; it does nothing in a normal run.
TEST(SpUtilWriterProcess, DISABLED_WriteUntilKilled) {
    // The parent test sets this variable to the store path; the loop alternates versions 0 and 1
    // until the parent kills the process.
    const QString path = qEnvironmentVariable("STELO_SP_WRITER_FILE");
    ASSERT_FALSE(path.isEmpty());
    for (int round = 0; round < 100000; ++round) {
        QString error;
        ASSERT_TRUE(SpUtil::writeFileAtomically(path, storeVersion(round % 2), &error))
            << error.toStdString();
    }
}

TEST_F(SpUtilTest, KilledWriterLeavesTheOldOrTheNewFile) {
    const QByteArray versions[] = {storeVersion(0), storeVersion(1)};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(path());
        test::OwnedProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STELO_SP_WRITER_FILE"), path());
        writer.setProcessEnvironment(env);
        // Starts this same test binary with only the disabled writer test selected and disabled
        // tests allowed to run.
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=SpUtilWriterProcess.DISABLED_WriteUntilKilled")});
        ASSERT_TRUE(writer.waitForStarted());
        // Polls every 5 ms, for at most 30000 ms of sleep in total, until the writer's first write
        // has produced the file.
        for (int waited = 0; !QFile::exists(path()) && waited < 30000; waited += 5) {
            QThread::msleep(5);
        }
        ASSERT_TRUE(QFile::exists(path())) << "the writer never wrote";
        // A random delay of 10 to 79 ms, since bounded excludes its upper end, makes the kill land
        // at a different point of a write in each round.
        QThread::msleep(QRandomGenerator::global()->bounded(10, 80));
        writer.kill();
        writer.waitForFinished();

        // What remains must equal one of the two whole versions byte for byte; a cut-off or mixed
        // file differs in size or content.
        const QByteArray found = readFile(path());
        EXPECT_TRUE(found == versions[0] || found == versions[1])
            << "a damaged file of " << found.size() << " bytes";
    }
}

} // namespace
} // namespace stelo
