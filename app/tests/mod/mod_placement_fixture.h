#pragma once

// A game whose mod goes into <install>/bin and its mod download folder, both in a temporary
// folder, with the archive of a typical mod: the real placement, removal and journal code work
// on them.

#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "mod/zip_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace stelo::test {

class ModPlacementFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_install = m_dir.path() + QStringLiteral("/Games/Foo");
        m_folder = m_install + QStringLiteral("/bin");
        m_download = m_dir.path() + QStringLiteral("/Documents/Stelo/mod_7");
        QDir().mkpath(m_folder);
        QDir().mkpath(m_download);
        ASSERT_TRUE(writeZip(m_download + QStringLiteral("/mod"), typicalModEntries()));
    }

    ModPlacementJob job() const {
        return {QStringLiteral("7"),
                m_download + QStringLiteral("/mod"),
                m_download,
                {{m_folder, m_install, QStringLiteral("Foo.exe")}}};
    }
    QString at(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
    void useArchive(const QList<ZipEntry> &entries) const {
        ASSERT_TRUE(writeZip(m_download + QStringLiteral("/mod"), entries));
    }
    // Everything below the mod folder, relative, sorted: shows a stray file or a second name.
    QStringList folderListing() const {
        QStringList names;
        QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            names.append(QDir(m_folder).relativeFilePath(it.next()));
        }
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    bool journalGone() const { return !QFileInfo::exists(m_download + QLatin1Char('/') + kModJournalName); }
    // The job with its download folder in ownData/mod_7, holding the archive of entries.
    ModPlacementJob jobIn(const QString &ownData, const QList<ZipEntry> &entries) const {
        ModPlacementJob moved = job();
        moved.downloadDir = ownData + QStringLiteral("/mod_7");
        moved.archive = moved.downloadDir + QStringLiteral("/mod");
        QDir().mkpath(moved.downloadDir);
        EXPECT_TRUE(writeZip(moved.archive, entries));
        return moved;
    }
    // Whether folder lies on another file system than the game folder, so that moves between
    // them copy.
    bool onOtherDisk(const QString &folder) const {
        struct stat game {};
        struct stat other {};
        return stat(m_folder.toUtf8().constData(), &game) == 0 &&
               stat(folder.toUtf8().constData(), &other) == 0 && game.st_dev != other.st_dev;
    }

    QTemporaryDir m_dir;
    QString m_install;
    QString m_folder;
    QString m_download;
};

} // namespace stelo::test
