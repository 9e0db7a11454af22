/*
 * Tests the launcher presence checks against registry hive files written into a fresh temporary
 * prefix for each row. writeLauncher turns a Setup into user.reg and system.reg: an unrelated
 * value under the launcher's user key, a value under its machine key, a value naming the
 * executable, and optionally the executable file itself. kMatrix pairs each Setup with the answer
 * expected. A separate test covers _isExeFileExist directly.
 */
#include "support/temp_prefix.h"
#include "utils/windows/windows_api.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// What the prefix holds for one row of the matrix.
struct Setup {
    // Puts the launcher's key in user.reg, holding only a value the checks do not read.
    bool userKey = false;
    // Puts the launcher's machine key in system.reg.
    bool machineKey = false;
    // Writes the value naming the executable under exeKey in user.reg.
    bool exeValue = false;
    // Creates the executable file under drive_c.
    bool exeFile = false;
};

// A header line followed by the sections joined by newlines. With no sections this is a
// header-only hive.
QByteArray hive(const QStringList &sections) {
    return ("WINE REGISTRY Version 2\n" + sections.join(QLatin1Char('\n')) + "\n").toUtf8();
}

void writeLauncher(test::TempPrefix &prefix, const Setup &setup, const QString &userKey,
                   const QString &machineKey, const QString &exeKey, const QString &exeValue,
                   const QString &exeWindowsPath, const QString &exeRelative) {
    QStringList user;
    QStringList machine;
    if (setup.userKey) {
        user << QStringLiteral("[%1]\n\"Other\"=\"x\"").arg(userKey);
    }
    if (setup.machineKey) {
        machine << QStringLiteral("[%1]\n\"InstallDir\"=\"x\"").arg(machineKey);
    }
    if (setup.exeValue) {
        // When exeKey equals userKey, user.reg gets two sections with the same key name, one for
        // each value.
        user << QStringLiteral("[%1]\n\"%2\"=\"%3\"").arg(exeKey, exeValue, exeWindowsPath);
    }
    if (setup.exeFile) {
        prefix.writeFile(exeRelative, "MZ");
    }
    // Both hives are always written, so a row without machine data still reads an empty
    // system.reg.
    prefix.writeFile(QStringLiteral("user.reg"), hive(user));
    prefix.writeFile(QStringLiteral("system.reg"), hive(machine));
}

struct Row {
    Setup setup;
    bool installed;
};

// Presence is expected only when the user or machine key exists and the executable value names a
// file that exists. A value without its file (fifth row) or a file without a value (sixth row)
// counts as absent.
const std::vector<Row> kMatrix = {
    {{false, false, false, false}, false}, {{true, false, true, true}, true},
    {{false, true, true, true}, true},     {{true, true, true, true}, true},
    {{true, false, true, false}, false},   {{true, false, false, true}, false},
};

TEST(LauncherPresence, Steam) {
    for (const auto &row : kMatrix) {
        // A new prefix for each row keeps the files of earlier rows from affecting later ones.
        test::TempPrefix prefix;
        // Steam writes its path in lower case with forward slashes.
        writeLauncher(prefix, row.setup, QStringLiteral("Software\\\\Valve\\\\Steam"),
                      QStringLiteral("Software\\\\Wow6432Node\\\\Valve\\\\Steam"),
                      QStringLiteral("Software\\\\Valve\\\\Steam"), QStringLiteral("SteamExe"),
                      QStringLiteral("c:/program files (x86)/steam/steam.exe"),
                      QStringLiteral("drive_c/Program Files (x86)/Steam/Steam.exe"));
        // On failure, the four Setup flags are printed to identify the row.
        EXPECT_EQ(WindowsAPI::isSteamInstalled(), row.installed)
            << row.setup.userKey << row.setup.machineKey << row.setup.exeValue << row.setup.exeFile;
    }
}

TEST(LauncherPresence, Epic) {
    // Epic's executable lives under a key of its own, which alone does not count.
    auto matrix = kMatrix;
    // The executable value and file with neither launcher key must still count as absent.
    matrix.push_back({{false, false, true, true}, false});
    for (const auto &row : matrix) {
        test::TempPrefix prefix;
        writeLauncher(
            prefix, row.setup, QStringLiteral("Software\\\\Epic Games\\\\EpicGamesLauncher"),
            QStringLiteral("Software\\\\WOW6432Node\\\\Epic Games\\\\EpicGamesLauncher"),
            QStringLiteral("Software\\\\Epic Games\\\\EOS"), QStringLiteral("ModSdkCommand"),
            QStringLiteral("C:\\\\Program Files (x86)\\\\Epic Games\\\\Launcher\\\\EpicGamesLauncher.exe"),
            QStringLiteral("drive_c/Program Files (x86)/Epic Games/Launcher/EpicGamesLauncher.exe"));
        EXPECT_EQ(WindowsAPI::isEpicInstalled(), row.installed)
            << row.setup.userKey << row.setup.machineKey << row.setup.exeValue << row.setup.exeFile;
    }
}

// Only an App Paths key with a default value is written. No file exists at the path it names, yet
// the check answers true.
TEST(LauncherPresence, VortiaNeedsOnlyItsAppPathsKey) {
    test::TempPrefix prefix;
    EXPECT_FALSE(WindowsAPI::isVortiaInstalled());
    prefix.writeFile(QStringLiteral("user.reg"),
                     "WINE REGISTRY Version 2\n"
                     "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Vortia.exe]\n"
                     "@=\"C:\\\\Program Files\\\\Vortia\\\\Vortia.exe\"\n");
    EXPECT_TRUE(WindowsAPI::isVortiaInstalled());
}

// _isExeFileExist is true only for a value naming an existing file. The path is matched regardless
// of case (TOOLS\Tool.exe finds Tools/tool.exe). A value naming a folder, an empty value and a
// missing value all give false.
TEST(LauncherPresence, ExeFileExistRequiresAFile) {
    test::TempPrefix prefix;
    prefix.writeFile(QStringLiteral("drive_c/Tools/tool.exe"), "MZ");
    prefix.writeFile(QStringLiteral("user.reg"), "WINE REGISTRY Version 2\n[Software\\\\T]\n"
                                                 "\"File\"=\"C:\\\\TOOLS\\\\Tool.exe\"\n"
                                                 "\"Folder\"=\"C:\\\\Tools\"\n"
                                                 "\"Empty\"=\"\"\n");
    // The API takes single backslashes, while the .reg text escapes each one as two.
    const QString key = QStringLiteral("Software\\T");
    EXPECT_TRUE(WindowsAPI::_isExeFileExist(WindowsAPI::HKEY_CURRENT_USER, key, QStringLiteral("File")));
    EXPECT_FALSE(WindowsAPI::_isExeFileExist(WindowsAPI::HKEY_CURRENT_USER, key, QStringLiteral("Folder")));
    EXPECT_FALSE(WindowsAPI::_isExeFileExist(WindowsAPI::HKEY_CURRENT_USER, key, QStringLiteral("Empty")));
    EXPECT_FALSE(WindowsAPI::_isExeFileExist(WindowsAPI::HKEY_CURRENT_USER, key, QStringLiteral("Missing")));
}

} // namespace
} // namespace stelo
