/*
 * Tests the Windows-to-host path mapping inside a scratch prefix whose drive_c folder is drive C:
 * and whose dosdevices links name further drives. toHostPath matches each component
 * case-insensitively, Unicode included, against what exists; it keeps components that do not exist
 * as written and clamps .. at the drive root. It refuses UNC paths, device paths and unmapped
 * drives. FolderEntries and FolderIndex must give the same answers as converting whole paths, and
 * matchAllBelow lists every case twin. Timing tests bound how lookups scale in large folders and
 * deep paths, and the file also covers which names isWindowsFileName accepts and when
 * toHostPathKeepingPrefix keeps a host path.
 */
#include "scratch_dir.h"

#include "support/resource_use.h"
#include "win32/paths.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace stelo::win32 {
namespace {

TEST(ToHostPath, MapsWindowsPathsIntoThePrefix) {
    test::ScratchDir dir;
    const auto c = dir.root() / "drive_c";
    dir.write("drive_c/Program Files (x86)/Steam/steam.exe", "");
    dir.write("drive_c/Игры/Game.exe", "");
    dir.write("elsewhere/data/file.txt", "");
    std::filesystem::create_directories(dir.root() / "dosdevices");
    // The D: link points outside drive_c, so D: paths resolve through it to the canonical target.
    std::filesystem::create_directory_symlink(dir.root() / "elsewhere", dir.root() / "dosdevices" / "d:");
    const std::string steam = (c / "Program Files (x86)" / "Steam").string();

    struct Case {
        std::string windows;
        std::string host;
    };
    const std::vector<Case> cases = {
        {"C:\\Program Files (x86)\\Steam", steam},
        {"c:/program files (X86)/STEAM", steam},
        {"C:\\\\Program Files (x86)\\\\Steam\\\\", steam},
        {"c:\\PROGRAM FILES (X86)\\steam\\STEAM.EXE", steam + "/steam.exe"},
        {"C:\\Program Files (x86)\\.\\Other\\..\\Steam", steam},
        {"C:\\..\\..\\..\\etc\\passwd", (c / "etc" / "passwd").string()},
        {"C:\\игры\\game.exe", (c / "Игры" / "Game.exe").string()},
        {"C:\\New Folder\\Not Here.txt", (c / "New Folder" / "Not Here.txt").string()},
        {"C:", c.string()},
        {"D:\\DATA\\File.TXT",
         (std::filesystem::canonical(dir.root() / "elsewhere") / "data" / "file.txt").string()},
        {"Q:\\anything", ""},
        {"\\program files (x86)\\steam", steam},
        {"\\..\\etc\\passwd", (c / "etc" / "passwd").string()},
        {"/usr/bin/env", (c / "usr" / "bin" / "env").string()},
        {"\\\\server\\share\\file", ""},
        {"//server/share/file", ""},
        {"\\\\?\\C:\\Windows", ""},
        {"relative\\folder\\file", "relative/folder/file"},
        {".\\a\\..\\b\\.\\c", "b/c"},
        {"a\\..\\..\\b", ""},
        {"..\\x", ""},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(toHostPath(entry.windows), entry.host) << entry.windows;
    }
}

// A folder converted once and its entries matched one by one give what converting each whole path
// gives, and say which are folders.
TEST(FolderEntries, MatchAsTheWholePathWould) {
    test::ScratchDir dir;
    dir.write("drive_c/Games/Common/Half Way/game.exe", "");
    dir.write("drive_c/Games/Common/half way 2/game.exe", "");
    dir.write("drive_c/Games/Common/notes.txt", "");
    const std::string common = toHostPath("C:\\games\\COMMON");
    // The folder is listed once, here, and each child call matches against that listing.
    const FolderEntries entries(common);
    // Each name, including missing ones and the Cyrillic one, must match what converting the whole
    // path gives.
    for (const std::string name : {"Half Way", "HALF WAY", "half way 2", "Not There", "Игра", "NOTES.TXT"}) {
        EXPECT_EQ(entries.child(name).path, toHostPath("C:\\games\\COMMON\\" + name)) << name;
    }
    const FolderEntries::Entry halfWay = entries.child("half way");
    EXPECT_EQ(halfWay.path, (dir.root() / "drive_c/Games/Common/Half Way").string());
    EXPECT_TRUE(halfWay.isFolder);
    EXPECT_FALSE(entries.child("Notes.txt").isFolder);
    EXPECT_FALSE(entries.child("Not There").isFolder);

    // The link is made after the listing above, so only a new FolderEntries can see it.
    std::filesystem::create_directory_symlink(dir.root() / "drive_c/Games/Common/Half Way",
                                              dir.root() / "drive_c/Games/Common/Linked");
    // A link to a folder counts as a folder.
    EXPECT_TRUE(FolderEntries(common).child("linked").isFolder);
}

// Twins at any level, a dangling link among them, are all found, in byte order.
TEST(MatchAllBelow, FindsEveryCaseTwin) {
    test::ScratchDir dir;
    dir.write("game/Sub/x.ini", "");
    dir.write("game/sub/X.INI", "");
    dir.write("game/sub/x.ini", "");
    dir.write("game/dxgi.dll", "");
    // A dangling link, which must still be found as a twin of dxgi.dll.
    std::filesystem::create_symlink(dir.root() / "gone", dir.root() / "game" / "DXGI.dll");
    const std::string game = (dir.root() / "game").string();
    struct Case {
        std::string relative;
        std::vector<std::string> found;
    };
    // Byte order puts capitals first: Sub before sub, X.INI before x.ini, DXGI before dxgi. A
    // backslash also works as a separator.
    const std::vector<Case> cases = {
        {"SUB/x.ini", {game + "/Sub/x.ini", game + "/sub/X.INI", game + "/sub/x.ini"}},
        {"Dxgi.dll", {game + "/DXGI.dll", game + "/dxgi.dll"}},
        {"sub\\missing.ini", {}},
        {"nothing/x.ini", {}},
    };
    for (const Case &each : cases) {
        EXPECT_EQ(matchAllBelow(game, each.relative), each.found) << each.relative;
    }
}

// An index matches each name as the one-off matching does, and keeps what its job adds without
// listing the folder again.
TEST(FolderIndex, MatchesAsEachPathWouldAndFollowsItsOwnChanges) {
    test::ScratchDir dir;
    dir.write("game/Sub/x.ini", "");
    dir.write("game/sub/X.INI", "");
    dir.write("game/Shaders/a.fx", "");
    const std::string game = (dir.root() / "game").string();
    // The index takes its listings from disk; later changes reach it only through added.
    FolderIndex index(game);
    for (const std::string name : {"SUB/x.ini", "shaders/A.FX", "shaders/new.fx", "missing/x", "Sub"}) {
        EXPECT_EQ(index.match(name), matchBelow(game, name)) << name;
        EXPECT_EQ(index.matchAll(name), matchAllBelow(game, name)) << name;
    }

    std::filesystem::create_directory(dir.root() / "game" / "New");
    // Each new folder and file is reported to the index, which records it without listing the
    // folder again.
    index.added(game + "/New");
    dir.write("game/New/b.fx", "");
    index.added(game + "/New/b.fx");
    // Written behind the index's back, so the match below keeps the name as asked instead of the
    // file's real spelling.
    dir.write("game/Shaders/b.fx", "");
    EXPECT_EQ(index.match("NEW/B.FX"), game + "/New/b.fx");
    EXPECT_EQ(index.matchAll("new/b.fx"), std::vector<std::string>{game + "/New/b.fx"});
    EXPECT_EQ(index.match("Shaders/B.FX"), game + "/Shaders/B.FX")
        << "what others write after the listing is not seen";
}

// One lookup in a folder of 20,000 entries costs about what listing the folder once costs: it keeps
// no index of the names it passes, which cost more than twice as much. Each the fastest of five
// runs.
TEST(MatchAllBelow, OneLookupInALargeFolderCostsAboutOneListingOfIt) {
    test::ScratchDir dir;
    const std::filesystem::path shaders = dir.root() / "game" / "Shaders";
    std::filesystem::create_directories(shaders);
    for (int index = 0; index < 20000; ++index) {
        // Creates an empty file; the stream is closed at once.
        std::ofstream(shaders / ("effect_" + std::to_string(index) + ".fx"));
    }
    dir.write("game/Shaders/Target.fx", "");
    const std::string game = (dir.root() / "game").string();
    // fastestCpuTime returns a duration whose count, divided by 1000, is printed as microseconds.
    const auto listing = stelo::test::fastestCpuTime([&] {
        std::size_t bytes = 0;
        for (const auto &entry : std::filesystem::directory_iterator(shaders)) {
            bytes += entry.path().filename().native().size();
        }
        EXPECT_GT(bytes, 0U);
    });
    const auto lookup = stelo::test::fastestCpuTime([&] {
        EXPECT_EQ(matchAllBelow(game, "shaders/TARGET.fx"),
                  std::vector<std::string>{game + "/Shaders/Target.fx"});
    });
    std::printf("listing 20,000 entries %lld us, one lookup among them %lld us of processor time\n",
                static_cast<long long>(listing.count() / 1000),
                static_cast<long long>(lookup.count() / 1000));
    // A lookup may cost less than twice one plain listing of the folder.
    EXPECT_LT(static_cast<double>(lookup.count()) / static_cast<double>(listing.count()), 2.0);
}

// Matching one name 4,000 folders deep costs about what matching 4,000 names of one folder each
// does: no path is normalised again at each folder, and nothing is listed below an entry that is
// no folder.
TEST(FolderIndex, ADeepNameCostsWhatAsManyShallowNamesCost) {
    test::ScratchDir dir;
    dir.write("game/A/b/x.fx", "");
    const std::string game = (dir.root() / "game").string();
    constexpr int kFolders = 4000;
    // With 3998 /d parts added, the name has 4000 components; only A/b exists, so every d is a
    // missing entry.
    std::string deep = "a/B";
    for (int level = 2; level < kFolders; ++level) {
        deep += "/d";
    }
    const auto deepName = stelo::test::fastestCpuTime([&] {
        FolderIndex index(game);
        // substr(3) drops the leading "a/B", whose real spelling A/b comes from the disk; the
        // missing d parts are kept as written.
        EXPECT_EQ(index.match(deep), game + "/A/b" + deep.substr(3));
    });
    const auto shallowNames = stelo::test::fastestCpuTime([&] {
        FolderIndex index(game);
        for (int name = 0; name < kFolders; ++name) {
            // Each name is missing, yet still maps to a non-empty path.
            EXPECT_FALSE(index.match("d" + std::to_string(name)).empty());
        }
    });
    std::printf("matching a name 4,000 folders deep %lld us, 4,000 names of one folder %lld us of "
                "processor time\n",
                static_cast<long long>(deepName.count() / 1000),
                static_cast<long long>(shallowNames.count() / 1000));
    // The deep name may cost less than eight times the shallow names.
    EXPECT_LT(static_cast<double>(deepName.count()) / static_cast<double>(shallowNames.count()), 8.0);
}

TEST(IsWindowsFileName, RefusesNamesWindowsWouldCutChangeOrOpenAsADevice) {
    // Device names are refused only as the whole base name, so COM0, LPT10, console.d and nulled
    // pass.
    for (const std::string name :
         {"dxgi.dll", "Shaders", ".hidden", "a.b.c", "console.d", "COM0", "LPT10", "nulled", "Игра.ini"}) {
        EXPECT_TRUE(isWindowsFileName(name)) << name;
    }
    // Refused: an embedded NUL (the length 10 keeps it), empty, a trailing dot or space, control
    // and reserved characters, device names with an extension or with spaces before the dot, and .
    // and ..
    for (const std::string &name :
         {std::string("dxgi.dll\0x", 10), std::string(), std::string("dxgi.dll."), std::string("dxgi.dll "),
          std::string("a\tb"), std::string("a<b"), std::string("a?"), std::string("a*"), std::string("a|b"),
          std::string("a\"b"), std::string("a:b"), std::string("CON"), std::string("nul.txt"),
          std::string("Aux .dll"), std::string("com1"), std::string("LPT9.log"), std::string("con.d"),
          std::string("."), std::string("..")}) {
        EXPECT_FALSE(isWindowsFileName(name)) << name;
    }
}

TEST(ToHostPathKeepingPrefix, KeepsHostPathsOnlyInsideThePrefix) {
    test::ScratchDir dir;
    const auto c = dir.root() / "drive_c";
    // An existing file inside the prefix, which is kept exactly as given.
    const std::string own = dir.write("drive_c/users/u/Documents/Stelo/setup.exe", "").string();
    std::filesystem::create_directories(dir.root() / "dosdevices");
    // Z: links to the host root, so a host path through it leaves the prefix.
    std::filesystem::create_directory_symlink("/", dir.root() / "dosdevices" / "z:");

    // A host path that leaves the prefix is read as a Windows path, so it lands on drive C:.
    const auto climbing = dir.root() / "drive_c" / ".." / ".." / "x";
    const auto throughLink = dir.root() / "dosdevices" / "z:" / "etc" / "passwd";

    struct Case {
        std::string path;
        std::string host;
    };
    // The link case is a host path that stays inside the prefix by text but leaves it through Z:,
    // so it too is read as a Windows path on C:.
    const std::vector<Case> cases = {
        {own, own},
        {"C:\\Users\\U\\documents\\stelo\\SETUP.EXE", own},
        {"/usr/bin/env", (c / "usr" / "bin" / "env").string()},
        {climbing.string(), c.string() + climbing.lexically_normal().string()},
        {throughLink.string(), c.string() + throughLink.string()},
        {"\\\\server\\share", ""},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(toHostPathKeepingPrefix(entry.path), entry.host) << entry.path;
    }
}

} // namespace
} // namespace stelo::win32
