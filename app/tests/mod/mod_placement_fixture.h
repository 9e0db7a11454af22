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

    QTemporaryDir m_dir;
    QString m_install;
    QString m_folder;
    QString m_download;
};

} // namespace stelo::test
