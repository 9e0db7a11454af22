// The add-video picker as the user meets it: Qt's own dialog, open, in the application's language
// (its labels, buttons and the filter's name), in the folder where the user keeps videos, or the
// nearest one that exists, with nothing typed into its file-name field.

#include "l10n/s.h"
#include "manager/locale/locale.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screenshot.h"
#include "support/temp_prefix.h"
#include "ui/bridge/file_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Returns the first visible file dialog among the top-level widgets, or null. The test calls it
// right after pickFiles, so the dialog must be showing while the pick is still pending.
QFileDialog *shownPicker() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

class FilePickerTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME points into the temporary home, so the user-dirs file written there decides
    // the system videos folder; French is loaded so the dialog's texts can be checked.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The system's videos folder, as the desktop's user folders name it.
        systemVideos = home.filePath(QStringLiteral("Filme"));
        // writeFileAt gives an empty path when it fails.
        ASSERT_FALSE(test::writeFileAt(home.filePath(QStringLiteral("config/user-dirs.dirs")),
                                       "XDG_VIDEOS_DIR=\"" + systemVideos.toUtf8() + "\"\n")
                         .isEmpty());
        env.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        S::load(Locale(QStringLiteral("fr"), QStringLiteral("FR")));
    }

    // Puts English back so later tests do not see French strings.
    void TearDown() override { S::load(Locale(QStringLiteral("en"), QStringLiteral("US"))); }

    QTemporaryDir home;
    QString systemVideos;
    // Restores the environment variable when the test ends.
    test::ScopedEnv env;
};

TEST_F(FilePickerTest, ThePickerSpeaksTheApplicationsLanguageAndOpensWhereTheVideosAre) {
    struct Case {
        const char *name;
        bool profileHasVideos;
        bool systemHasVideos;
        const char *screenshot;
    };
    // The cases follow the order of preference: the profile's Videos folder, then the system
    // videos folder, then home.
    const Case cases[] = {
        {"a profile with its Videos folder", true, true, "profile"},
        {"a profile without one", false, true, "system"},
        {"neither Videos folder (a prefix not set up yet)", false, false, "home"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempPrefix prefix;
        const QString profileVideos = prefix.userProfile() + QStringLiteral("/Videos");
        if (c.profileHasVideos) {
            ASSERT_TRUE(QDir().mkpath(profileVideos));
        }
        if (c.systemHasVideos) {
            ASSERT_TRUE(QDir().mkpath(systemVideos));
        } else {
            // The home folder lasts across cases, so the folder an earlier case made must be
            // removed here.
            ASSERT_TRUE(QDir(systemVideos).removeRecursively());
        }
        // For example, when neither folder exists, the expected folder is the home folder's
        // absolute path.
        const QString expected = c.profileHasVideos
                                     ? profileVideos
                                     : (c.systemHasVideos ? systemVideos : QDir(home.path()).absolutePath());
        auto picking =
            FilePicker::pickFiles(FilePickRequest{true, {QStringLiteral("mp4"), QStringLiteral("mkv")}});
        QFileDialog *picker = shownPicker();
        ASSERT_NE(picker, nullptr);
        test::saveScreenshot(picker->grab().toImage(), QStringLiteral("file_picker_fr_") + c.screenshot);

        EXPECT_EQ(picker->directory().absolutePath(), expected);
        const auto *typedName = picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(typedName, nullptr);
        EXPECT_EQ(typedName->text(), QString()) << "no file name is filled in";
        const auto *lookIn = picker->findChild<QLabel *>(QStringLiteral("lookInLabel"));
        const auto *fileName = picker->findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        const auto *fileType = picker->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        const auto *buttons = picker->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(lookIn != nullptr && fileName != nullptr && fileType != nullptr && buttons != nullptr);
        EXPECT_EQ(lookIn->text(), QStringLiteral("Voir dans :"));
        EXPECT_EQ(fileName->text(), QStringLiteral("&Nom de fichier :"));
        // The filter lists each extension in both lower and upper case.
        EXPECT_EQ(fileType->currentText(), QStringLiteral("Vidéos (*.mp4 *.MP4 *.mkv *.MKV)"));
        EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Ouvrir"));
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));

        // Rejecting closes the dialog without a choice, so the pending pick resolves to an empty
        // optional.
        picker->reject();
        EXPECT_FALSE(test::await(std::move(picking)).has_value()) << "closed without a choice";
    }
}

} // namespace
} // namespace stelo
