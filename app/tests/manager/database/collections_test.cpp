/*
 * Tests the three collections of the local database, LocalApp, SteloGameDao and Windows3DMedia,
 * through put, putAll, readAll, readSelected, remove and removeAll, each awaited to completion.
 * Before each test the fixture opens a database. expectRoundTrip stores records, reopens the file
 * and compares each row read back with its expected record, the handed-out id filled in. Other
 * tests close the database and use RawSqlite to check or plant raw column values, then open it
 * again. Together they pin down what the collections write, how they read nulls and markers, and
 * how keys replace rows.
 */
#include "manager/database/database_error.h"
#include "manager/database/database_test_kit.h"

#include <QStringList>

#include <limits>

namespace stelo {
namespace {

using test::await;

// kMinLong is the marker for an absent long. An optional long stored with it reads back as absent,
// and unset optional longs are written as it.
constexpr qint64 kMinLong = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxLong = std::numeric_limits<qint64>::max();

// put and putAll take shared pointers and write the handed-out id back into the record, so tests
// keep the pointer to read that id afterwards.
template <typename Record> std::shared_ptr<Record> shared(Record record) {
    return std::make_shared<Record>(std::move(record));
}

// Every field set, each to a value no other field holds, so that a swapped column shows.
LocalApp fullLocalApp() {
    LocalApp app(QStringLiteral("570"), QStringLiteral("appName"), QStringLiteral("1.2.3"));
    app.select = true;
    app.newInstalled = false;
    // The largest long checks that the top of the range comes back unchanged.
    app.installTimeMillis = kMaxLong;
    app.addTimeMillis = 1700000000123;
    app.platformType = 3;
    app.imageUri = QStringLiteral("imageUri");
    app.configurationImageUri = QStringLiteral("configurationImageUri");
    app.bgImageUri = QStringLiteral("bgImageUri");
    app.configurationBackgroundUri = QStringLiteral("configurationBackgroundUri");
    app.headerImageUri = QStringLiteral("headerImageUri");
    app.iconPath = QStringLiteral("iconPath");
    app.smallIcon = true;
    app.installPath = QStringLiteral("installPath");
    app.launchCmd = QStringLiteral("launchCmd");
    app.launchParams = QStringLiteral("launchParams");
    app.uninstallCmd = QStringLiteral("uninstallCmd");
    app.exeBaseName = QStringLiteral(""); // present but empty: not the same as absent
    app.use3D = false;
    app.exeDesc = QStringLiteral("exeDesc");
    app.exeProduceName = QStringLiteral("exeProduceName");
    app.exeCopyright = QStringLiteral("exeCopyright");
    app.exeOriginName = QStringLiteral("exeOriginName");
    return app;
}

SteloGameDao fullSteloGameDao() {
    // The first argument is the gameId, the key that SameGameIdReplacesButMediaNeverDoes relies
    // on.
    SteloGameDao dao(42, QStringLiteral("gameName"), 2, 1, 2);
    dao.platformGameId = QStringLiteral("platformGameId");
    dao.platformGameSubId = QStringLiteral("platformGameSubId");
    dao.modRelativePath = QStringLiteral("modRelativePath");
    dao.useConfigFile = true;
    dao.configPathType = 3;
    dao.configUrl = QStringLiteral("configUrl");
    dao.configRelativePath = QStringLiteral("configRelativePath");
    dao.configStateCode = -5;
    dao.modVersion = 7;
    dao.configVersion = 8;
    dao.tutorialUrl = QStringLiteral("tutorialUrl");
    dao.backgroundImageUrl = QStringLiteral("backgroundImageUrl");
    dao.coverImageUrl = QStringLiteral("coverImageUrl");
    dao.prefer3D = false;
    dao.showTag = 9;
    return dao;
}

Windows3DMedia fullWindows3DMedia() {
    Windows3DMedia media(QStringLiteral("name.mp4"), QStringLiteral("/videos/name.mp4"), 123456789,
                         1700000000456);
    media.is3D = true;
    media.videoLength = 5400;
    media.videoThumbnailPath = QStringLiteral("videoThumbnailPath");
    media.videoWidth = 3840;
    media.videoHeight = 1080;
    // full is ordinal 1 in the spliceType column, half is ordinal 0, as
    // SpliceTypeReadsOnlyItsOwnOrdinals shows.
    media.spliceType = Win3dMediaSplice::full;
    media.encodeFormat = QStringLiteral("AVC");
    return media;
}

// The three collections, as pointers a test can be handed.
Collection<LocalApp> &localApps(LocalDatabase &db) {
    return db.localApps();
}
Collection<SteloGameDao> &steloGameDaos(LocalDatabase &db) {
    return db.steloGameDaos();
}
Collection<Windows3DMedia> &windows3DMedias(LocalDatabase &db) {
    return db.windows3DMedias();
}

// A function pointer lets expectRoundTrip fetch the collection from db() again after the reopen
// instead of holding one across it.
template <typename Record> using CollectionOf = Collection<Record> &(*)(LocalDatabase &);

class CollectionsTest : public test::DatabaseTest {
protected:
    // Each test starts with an open database. Tests that plant raw rows close it first and open it
    // again afterwards.
    void SetUp() override { open(); }

    // Stores each record, reopens the file, and checks that every row reads back as expected
    // (the ids aside, which only have to be the ones handed out).
    template <typename Record>
    void expectRoundTrip(CollectionOf<Record> collection, const QList<Record> &records,
                         const QList<Record> &expected) {
        // The ids are kept in put order, so the i-th expected record gets the i-th id. This relies
        // on readAll returning rows in the order they were stored.
        QList<qint64> ids;
        for (const Record &record : records) {
            const auto stored = shared(record);
            ids.append(await(collection(db()).put(stored)));
            EXPECT_EQ(stored->id, ids.last());
        }
        // Reading after a reopen makes the values come from the file, not from the connection that
        // wrote them.
        reopen();
        const auto read = await(collection(db()).readAll());
        // The assert stops the test before indexing if a row is missing or extra.
        ASSERT_EQ(read.size(), expected.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            Record want = expected.at(i);
            want.id = ids.at(i);
            // operator== compares the whole record, so every optional, present or absent, must
            // match.
            EXPECT_TRUE(*read.at(i) == want) << "record " << i;
        }
    }

    test::RawSqlite raw() const { return test::RawSqlite(file()); }
};

TEST_F(CollectionsTest, LocalAppKeepsEveryPropertyAcrossReopening) {
    // Only the required strings are given, and they are empty. Every optional stays unset.
    LocalApp sparse(QStringLiteral("sparse"), QStringLiteral(""), QStringLiteral(""));
    LocalApp sentinels(QStringLiteral("sentinels"), QStringLiteral("n"), QStringLiteral("v"));
    sentinels.platformType = kMinLong;  // a required long keeps even the smallest value
    sentinels.addTimeMillis = kMinLong; // an optional long holding it reads as absent
    // One above the marker is an ordinary value and must come back unchanged.
    sentinels.installTimeMillis = kMinLong + 1;
    LocalApp sentinelsRead = sentinels;
    // The expected copy drops addTimeMillis because the marker reads back as absent.
    sentinelsRead.addTimeMillis.reset();

    expectRoundTrip<LocalApp>(&localApps, {fullLocalApp(), sparse, sentinels},
                              {fullLocalApp(), sparse, sentinelsRead});
}

TEST_F(CollectionsTest, SteloGameDaoKeepsEveryPropertyAcrossReopening) {
    SteloGameDao sparse(7, QStringLiteral(""), 0, 0, 0);
    // Required longs at both ends of the range come back unchanged. Only modVersion, which is
    // optional, loses the marker on reading.
    SteloGameDao sentinels(kMinLong, QStringLiteral("s"), kMinLong, kMaxLong, -1);
    sentinels.modVersion = kMinLong;
    SteloGameDao sentinelsRead = sentinels;
    sentinelsRead.modVersion.reset();

    expectRoundTrip<SteloGameDao>(&steloGameDaos, {fullSteloGameDao(), sparse, sentinels},
                                  {fullSteloGameDao(), sparse, sentinelsRead});
}

TEST_F(CollectionsTest, Windows3DMediaKeepsEveryPropertyAcrossReopening) {
    Windows3DMedia half = fullWindows3DMedia();
    half.spliceType = Win3dMediaSplice::half;
    // half covers ordinal 0 and a false flag, where the full record has ordinal 1 and true.
    half.is3D = false;
    // Nothing the probe could find: every probe field absent.
    Windows3DMedia unprobed(QStringLiteral("x.mkv"), QStringLiteral("/x.mkv"), 0, kMinLong);

    // unprobed also keeps kMinLong in a required long, which must not be treated as absent.
    expectRoundTrip<Windows3DMedia>(&windows3DMedias, {fullWindows3DMedia(), half, unprobed},
                                    {fullWindows3DMedia(), half, unprobed});
}

TEST_F(CollectionsTest, AbsentFieldsAreWrittenAsTheirMarkers) {
    // The null QStrings go into required strings, so the columns below show they are not stored as
    // NULL.
    await(db().localApps().put(shared(LocalApp(QStringLiteral("a"), QString(), QString()))));
    await(db().windows3DMedias().put(shared(Windows3DMedia(QStringLiteral("n"), QStringLiteral("p"), 1, 2))));
    close();

    const auto app = raw().rows(QStringLiteral(
        R"(SELECT "addTimeMillis", "installTimeMillis", "bgImageUri", "select", "appName", "version" FROM "LocalApp")"));
    ASSERT_EQ(app.size(), 1);
    // Absent optional longs land in the file as kMinLong, not as NULL.
    EXPECT_EQ(app[0][0].toLongLong(), kMinLong);
    EXPECT_EQ(app[0][1].toLongLong(), kMinLong);
    // An absent optional string and an absent optional bool are stored as SQL NULL instead.
    EXPECT_TRUE(app[0][2].isNull());
    EXPECT_TRUE(app[0][3].isNull());
    // Required strings always hold a value, even when the record was built with a null one.
    EXPECT_FALSE(app[0][4].isNull());
    EXPECT_FALSE(app[0][5].isNull());

    const auto media = raw().rows(
        QStringLiteral(R"(SELECT "spliceType", "videoWidth", "is3D", "encodeFormat" FROM "Windows3DMedia")"));
    ASSERT_EQ(media.size(), 1);
    // spliceType uses the smallest 32-bit value as its absent marker, not the long marker.
    EXPECT_EQ(media[0][0].toLongLong(), std::numeric_limits<qint32>::min());
    EXPECT_EQ(media[0][1].toLongLong(), kMinLong);
    EXPECT_TRUE(media[0][2].isNull());
    EXPECT_TRUE(media[0][3].isNull());
}

// A row that holds null everywhere, as a row written before its properties existed would.
TEST_F(CollectionsTest, NullColumnsReadByTheRequiredAndOptionalRules) {
    // The database is closed so RawSqlite writes the rows without the collections' connection
    // open.
    close();
    for (const char *table : {"LocalApp", "SteloGameDao", "Windows3DMedia"}) {
        // DEFAULT VALUES makes a row that gets an id and nothing else the collections wrote.
        raw().exec(QStringLiteral(R"(INSERT INTO "%1" DEFAULT VALUES)").arg(QLatin1String(table)));
    }
    open();

    const auto apps = await(db().localApps().readAll());
    ASSERT_EQ(apps.size(), 1);
    LocalApp app;
    app.id = apps[0]->id;
    // A null required long reads as kMinLong, while null optional columns stay absent.
    app.platformType = kMinLong;
    EXPECT_TRUE(*apps[0] == app);
    // A null required string reads as an empty string.
    EXPECT_EQ(apps[0]->version, QStringLiteral(""));

    const auto daos = await(db().steloGameDaos().readAll());
    ASSERT_EQ(daos.size(), 1);
    // Every required long of the row reads as kMinLong, and the name reads as an empty string.
    SteloGameDao dao(kMinLong, QString(), kMinLong, kMinLong, kMinLong);
    dao.id = daos[0]->id;
    EXPECT_TRUE(*daos[0] == dao);

    const auto medias = await(db().windows3DMedias().readAll());
    ASSERT_EQ(medias.size(), 1);
    Windows3DMedia media(QString(), QString(), kMinLong, kMinLong);
    media.id = medias[0]->id;
    EXPECT_TRUE(*medias[0] == media);
}

TEST_F(CollectionsTest, SpliceTypeReadsOnlyItsOwnOrdinals) {
    const struct {
        QVariant stored;
        std::optional<Win3dMediaSplice> read;
    } cases[] = {
        {0, Win3dMediaSplice::half},
        {1, Win3dMediaSplice::full},
        {2, std::nullopt},
        {-1, std::nullopt},
        {std::numeric_limits<qint32>::min(), std::nullopt},
        {kMaxLong, std::nullopt},
        {QVariant(), std::nullopt},
    };
    close();
    for (const auto &c : cases) {
        // Each stored value is bound as a parameter, so the null QVariant case writes SQL NULL.
        raw().exec(QStringLiteral(R"(INSERT INTO "Windows3DMedia" ("spliceType") VALUES (?))"), {c.stored});
    }
    open();
    const auto medias = await(db().windows3DMedias().readAll());
    ASSERT_EQ(medias.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Only 0 and 1 map to a splice type. Any other number, including ones past the 32-bit
        // range and NULL, reads as absent.
        EXPECT_EQ(medias[i]->spliceType, cases[i].read)
            << "stored " << cases[i].stored.toString().toStdString();
    }
}

TEST_F(CollectionsTest, TextRoundTripsUnchanged) {
    // The texts hold quotes, LIKE wildcards, SQL fragments, backslashes, characters outside the
    // BMP, edge whitespace, an embedded NUL and a lone placeholder. Each must come back exactly as
    // given, which holds only if values are bound rather than spliced into the SQL.
    const QString texts[] = {
        QStringLiteral("O'Brien's \"quoted\" game"),
        QStringLiteral("100% _done_ \\ [x]"),
        QStringLiteral("'); DROP TABLE \"LocalApp\"; --"),
        QStringLiteral("SELECT * FROM LocalApp WHERE 1=1 OR appId LIKE '%'"),
        QStringLiteral("C:\\Games\\My Game\\game.exe"),
        QStringLiteral("游戏 ゲーム 🎮"),
        QStringLiteral(" two\nlines\t "),
        QString::fromUtf8("nul\0inside", 10),
        QStringLiteral("?"),
    };
    QList<std::shared_ptr<LocalApp>> apps;
    for (const QString &text : texts) {
        auto app = shared(LocalApp(text, text, text));
        app->launchCmd = text;
        apps.append(app);
    }
    // One putAll stores all of the texts. Each is checked in four columns so a swapped column
    // would show.
    await(db().localApps().putAll(apps));
    reopen();

    const auto read = await(db().localApps().readAll());
    ASSERT_EQ(read.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(read[i]->appId, texts[i]);
        EXPECT_EQ(read[i]->appName, texts[i]);
        EXPECT_EQ(read[i]->version, texts[i]);
        EXPECT_EQ(read[i]->launchCmd, texts[i]);
    }
}

TEST_F(CollectionsTest, SameKeyReplacesTheOtherRowUnderTheNewRecordsId) {
    auto first = shared(fullLocalApp());
    await(db().localApps().put(first));
    auto other = shared(LocalApp(QStringLiteral("other"), QStringLiteral("o"), QStringLiteral("1")));
    await(db().localApps().put(other));

    // A freshly built record for the same key: one row, a new id, nothing of the old row.
    auto fresh = shared(LocalApp(first->appId, QStringLiteral("fresh"), QStringLiteral("2")));
    // platformType is set so the fresh record differs from the replaced one in a required long
    // too.
    fresh->platformType = 5;
    await(db().localApps().put(fresh));
    // The replacement takes a new id above other's, so the replaced row's id is not reused.
    EXPECT_GT(fresh->id, other->id);
    reopen();
    auto apps = await(db().localApps().readAll());
    ASSERT_EQ(apps.size(), 2);
    // Rows read back in id order: other is now before the record that took first's key.
    EXPECT_TRUE(*apps[0] == *other);
    EXPECT_TRUE(*apps[1] == *fresh);

    // A record read back and stored again keeps its id and overwrites its row.
    const auto stored = apps[1];
    const qint64 id = stored->id;
    // Resetting use3D checks that an absent value overwrites the value that was stored.
    stored->use3D.reset();
    stored->appName = QStringLiteral("renamed");
    // A record that already has an id keeps it: put returns the same id and overwrites the row.
    EXPECT_EQ(await(db().localApps().put(stored)), id);
    apps = await(db().localApps().readAll());
    ASSERT_EQ(apps.size(), 2);
    EXPECT_TRUE(*apps[1] == *stored);

    // The key is case-sensitive: a different case is another game.
    await(db().localApps().put(shared(LocalApp(first->appId.toUpper() + QStringLiteral("X"), {}, {}))));
    await(db().localApps().put(shared(LocalApp(first->appId.toLower() + QStringLiteral("x"), {}, {}))));
    EXPECT_EQ(await(db().localApps().readAll()).size(), 4);
}

TEST_F(CollectionsTest, SameGameIdReplacesButMediaNeverDoes) {
    auto old = shared(fullSteloGameDao());
    await(db().steloGameDaos().put(old));
    auto fresh = shared(SteloGameDao(old->gameId, QStringLiteral("again"), 1, 1, 1));
    await(db().steloGameDaos().put(fresh));
    const auto daos = await(db().steloGameDaos().readAll());
    ASSERT_EQ(daos.size(), 1);
    // As with LocalApp, the replacing row takes a new id.
    EXPECT_NE(daos[0]->id, old->id);
    EXPECT_TRUE(*daos[0] == *fresh);
    // prefer3D was false in the old record and is absent in the fresh one, so no value carries
    // over from the replaced row.
    EXPECT_FALSE(daos[0]->prefer3D.has_value());

    await(db().windows3DMedias().put(shared(fullWindows3DMedia())));
    await(db().windows3DMedias().put(shared(fullWindows3DMedia())));
    // Windows3DMedia has no unique key, so two equal records make two rows.
    EXPECT_EQ(await(db().windows3DMedias().readAll()).size(), 2);
}

TEST_F(CollectionsTest, PutAllStoresInListOrderAndTheLaterOfTwoKeysWins) {
    QList<std::shared_ptr<LocalApp>> apps;
    // "dup" sits at positions 2 and 4. Each appName is the position in the list, so the survivor
    // can be told apart.
    for (const char *appId : {"c", "a", "dup", "b", "dup"}) {
        apps.append(shared(LocalApp(QLatin1String(appId), QString::number(apps.size()), {})));
    }
    const auto ids = await(db().localApps().putAll(apps));
    ASSERT_EQ(ids.size(), apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i) {
        EXPECT_EQ(apps[i]->id, ids[i]);
        if (i > 0) {
            // Ids rise in list order, so putAll stores the records one after another in the given
            // order.
            EXPECT_GT(ids[i], ids[i - 1]);
        }
    }
    reopen();
    const auto read = await(db().localApps().readAll());
    QStringList order;
    for (const auto &app : read) {
        order.append(app->appId + QLatin1Char(':') + app->appName);
    }
    // The dup at position 4 replaces the one at 2 and takes an id after b's, so it reads last:
    // c:0, a:1, b:3, dup:4.
    EXPECT_EQ(order, QStringList({"c:0", "a:1", "b:3", "dup:4"}));
}

TEST_F(CollectionsTest, ARecordListedTwiceIsStoredOnce) {
    auto media = shared(fullWindows3DMedia());
    // The same pointer is listed twice. The second put finds the id the first one wrote back and
    // overwrites that row.
    const auto ids = await(db().windows3DMedias().putAll({media, media}));
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(media->id, ids[0]);
    EXPECT_EQ(await(db().windows3DMedias().readAll()).size(), 1);
}

TEST_F(CollectionsTest, AFailedPutAllStoresNothingAndHandsOutNoId) {
    close();
    // The trigger aborts any insert whose appId is 'refused', making the second record of the
    // putAll fail.
    raw().exec(
        QStringLiteral(R"(CREATE TRIGGER refuse BEFORE INSERT ON "LocalApp" WHEN NEW."appId" = 'refused'
                                 BEGIN SELECT RAISE(ABORT, 'refused'); END)"));
    open();
    auto accepted = shared(LocalApp(QStringLiteral("accepted"), {}, {}));
    auto refused = shared(LocalApp(QStringLiteral("refused"), {}, {}));
    // accepted comes first in the list, yet nothing of the call stays stored.
    EXPECT_THROW(await(db().localApps().putAll({accepted, refused})), DatabaseError);
    // Neither record keeps an id from the rolled-back inserts. Both stay at kAutoIncrementId.
    EXPECT_EQ(accepted->id, kAutoIncrementId);
    EXPECT_EQ(refused->id, kAutoIncrementId);
    EXPECT_TRUE(await(db().localApps().readAll()).isEmpty());
    // A null record is refused before it reaches the database.
    EXPECT_THROW(await(db().localApps().put(nullptr)), std::invalid_argument);
}

TEST_F(CollectionsTest, ReadSelectedGivesOnlyRowsWhoseSelectIsTrue) {
    QList<std::shared_ptr<LocalApp>> apps;
    // An absent select counts as not selected, like false.
    const std::optional<bool> selects[] = {true, false, std::nullopt, true};
    for (const auto &select : selects) {
        auto app = shared(LocalApp(QString::number(apps.size()), {}, {}));
        app->select = select;
        apps.append(app);
    }
    // readSelected on an empty table gives an empty list.
    EXPECT_TRUE(await(db().localApps().readSelected()).isEmpty());
    await(db().localApps().putAll(apps));
    const auto selected = await(db().localApps().readSelected());
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0]->appId, QStringLiteral("0"));
    EXPECT_EQ(selected[1]->appId, QStringLiteral("3"));
}

TEST_F(CollectionsTest, IdsAreNeverHandedOutAgain) {
    QList<std::shared_ptr<Windows3DMedia>> medias;
    for (int i = 0; i < 3; ++i) {
        medias.append(shared(fullWindows3DMedia()));
    }
    await(db().windows3DMedias().putAll(medias));
    // Deleting the newest rows is what lets a plain rowid come back.
    EXPECT_EQ(await(db().windows3DMedias().removeAll({medias[1]->id, medias[2]->id, 999})), 2);
    EXPECT_TRUE(await(db().windows3DMedias().remove(medias[0]->id)));
    // Removing an id that is already gone reports false.
    EXPECT_FALSE(await(db().windows3DMedias().remove(medias[0]->id)));
    reopen();

    auto later = shared(fullWindows3DMedia());
    await(db().windows3DMedias().put(later));
    // With every row deleted and the file reopened, the new id still lies above the highest one
    // handed out before.
    EXPECT_GT(later->id, medias[2]->id);

    // A stale record stored again takes back its own id and leaves the newer row alone.
    medias[2]->name = QStringLiteral("stale");
    // medias[2] still holds its old id, so put writes its row back under that id.
    await(db().windows3DMedias().put(medias[2]));
    const auto read = await(db().windows3DMedias().readAll());
    ASSERT_EQ(read.size(), 2);
    // The stale row's id is lower than later's, so it reads first.
    EXPECT_TRUE(*read[0] == *medias[2]);
    EXPECT_TRUE(*read[1] == *later);
}

TEST_F(CollectionsTest, TogglingAFlagKeepsTheRowAndEveryOtherValue) {
    auto media = shared(fullWindows3DMedia());
    await(db().windows3DMedias().put(media));
    const qint64 id = media->id;
    // is3D is true in the full record, so this stores false.
    media->is3D = !*media->is3D;
    await(db().windows3DMedias().put(media));
    EXPECT_EQ(media->id, id);
    const auto read = await(db().windows3DMedias().readAll());
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(*read[0] == *media);
}

TEST_F(CollectionsTest, EmptyCollectionsReadEmpty) {
    EXPECT_TRUE(await(db().localApps().readAll()).isEmpty());
    EXPECT_TRUE(await(db().steloGameDaos().readAll()).isEmpty());
    EXPECT_TRUE(await(db().windows3DMedias().readAll()).isEmpty());
    // Empty input is allowed: removeAll removes nothing and putAll hands out no ids.
    EXPECT_EQ(await(db().steloGameDaos().removeAll({})), 0);
    EXPECT_TRUE(await(db().steloGameDaos().putAll({})).isEmpty());
}

} // namespace
} // namespace stelo
