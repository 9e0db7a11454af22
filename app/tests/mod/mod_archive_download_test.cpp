#include "manager/mod/mod_archive_download.h"
#include "manager/mod/mod_files_lock.h"
#include "manager/mod/mod_paths.h"
#include "mod/loopback_server.h"
#include "support/await.h"
#include "support/eventually.h"
#include "support/file_bytes.h"
#include "support/temp_prefix.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using namespace std::chrono_literals;

class ModArchiveDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(modDownloadDir(kGame));
        QFile old(archive());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier archive");
    }

    bool download(const QString &url, std::optional<QString> md5 = std::nullopt,
                  std::chrono::milliseconds timeout = 60s) {
        return test::await(downloadModZip(&m_network, {kGame, url, std::move(md5)}, timeout));
    }
    static QString archive() { return modArchivePath(kGame); }
    static QString tmp() { return modDownloadDir(kGame) + QStringLiteral("/mod.tmp"); }

    static constexpr qint64 kGame = 42;
    test::TempPrefix m_prefix;
    test::LoopbackServer m_server;
    QNetworkAccessManager m_network;
};

TEST_F(ModArchiveDownloadTest, GoodDownloadReplacesTheArchive) {
    const QByteArray body(300000, 'z');
    m_server.serve(QStringLiteral("mod.zip"), body);
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex().toUpper());

    EXPECT_TRUE(download(m_server.url(QStringLiteral("mod.zip")), md5));
    EXPECT_EQ(test::fileBytes(archive()), body);
    EXPECT_FALSE(QFileInfo::exists(tmp()));
}

// The new archive goes to its name under the mod files lock, which a placing or removal holds
// while it reads the archive and removes an unreadable one: a download that finishes meanwhile
// waits for it (never fails for it), and its archive is in place once the lock is free.
TEST_F(ModArchiveDownloadTest, ADownloadFinishingWhileAPlacingHoldsTheLockPutsItsArchiveInPlaceOnceItIsFree) {
    const QByteArray body(300000, 'n');
    m_server.serve(QStringLiteral("mod.zip"), body);
    std::optional<ModFilesLock> placing(std::in_place, modDownloadDir(kGame));
    ASSERT_TRUE(placing->held());

    QCoro::Task<bool> downloading =
        downloadModZip(&m_network, {kGame, m_server.url(QStringLiteral("mod.zip")), std::nullopt}, 60s);
    ASSERT_TRUE(test::eventually([] { return QFileInfo(tmp()).size() == 300000; }));
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(test::fileBytes(archive()), "earlier archive");

    placing.reset();
    EXPECT_TRUE(test::await(std::move(downloading)));
    EXPECT_EQ(test::fileBytes(archive()), body);
    EXPECT_FALSE(QFileInfo::exists(tmp()));
}

TEST_F(ModArchiveDownloadTest, FailuresKeepTheEarlierArchiveAndLeaveNoTmp) {
    m_server.serve(QStringLiteral("mod.zip"), QByteArray("the real bytes"));
    struct Case {
        const char *what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"404",
         [&] {
             return download(m_server.url(QStringLiteral("absent.zip")));
         }},
        {"wrong md5",
         [&] {
             return download(m_server.url(QStringLiteral("mod.zip")),
                             QStringLiteral("0123456789abcdef0123456789abcdef"));
         }},
        {"cut mid-body",
         [&] {
             m_server.setRaw(100000, QByteArray(40000, 'c'), true);
             return download(m_server.rawUrl());
         }},
        {"stalled body",
         [&] {
             m_server.setRaw(100000, QByteArray(1000, 's'), false);
             return download(m_server.rawUrl(), std::nullopt, 300ms);
         }},
        {"no address",
         [&] {
             return download(QString());
         }},
    };
    for (const Case &each : cases) {
        EXPECT_FALSE(each.run()) << each.what;
        EXPECT_FALSE(QFileInfo::exists(tmp())) << each.what;
        EXPECT_EQ(test::fileBytes(archive()), "earlier archive") << each.what;
    }
}

TEST_F(ModArchiveDownloadTest, ADirectoryInTheWayFailsTheRename) {
    m_server.serve(QStringLiteral("mod.zip"), QByteArray("bytes"));
    QFile::remove(archive());
    QDir().mkpath(archive() + QStringLiteral("/occupied"));
    EXPECT_FALSE(download(m_server.url(QStringLiteral("mod.zip"))));
    EXPECT_FALSE(QFileInfo::exists(tmp()));
}

} // namespace
} // namespace stelo
