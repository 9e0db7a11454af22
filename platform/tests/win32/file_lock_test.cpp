/*
 * Tests FileLock on files in a scratch folder. It checks that one holder has the lock at a time,
 * that a new lock file gets mode 0600, that a path through a symbolic link fails, and that a note
 * the holder writes can be read back by path. A second FileLock on the same path in the same
 * process sees busy until the first is destroyed.
 */
#include "scratch_dir.h"

#include "win32/file_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace stelo::win32 {
namespace {

TEST(FileLock, OneHolderAtATimeAndALinkIsNeverFollowed) {
    test::ScratchDir dir;
    const std::filesystem::path path = dir.root() / "files.lock";
    // Held in an optional so that reset() can destroy the first holder partway through the test.
    std::optional<FileLock> first(std::in_place, path, true);
    ASSERT_EQ(first->status(), FileLock::Status::held) << first->error();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FileLock(path, false).status(), FileLock::Status::busy);
    // Destroying the holder releases the lock, so the next attempt holds it.
    first.reset();
    EXPECT_EQ(FileLock(path, false).status(), FileLock::Status::held);

    const std::filesystem::path target = dir.root() / "elsewhere";
    const std::filesystem::path link = dir.root() / "linked.lock";
    std::filesystem::create_symlink(target, link);
    const FileLock through(link, true);
    // Opening through a link fails with a message, and the link's missing target is not created.
    EXPECT_EQ(through.status(), FileLock::Status::failed);
    EXPECT_FALSE(through.error().empty());
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(FileLock, TheHolderLeavesANoteThatOthersReadWithoutALinkOrANewFile) {
    test::ScratchDir dir;
    const std::filesystem::path path = dir.root() / "instance.lock";
    FileLock holder(path, false);
    ASSERT_EQ(holder.status(), FileLock::Status::held) << holder.error();
    ASSERT_TRUE(holder.write("/run/user/1000/a-longer-first-note"));
    ASSERT_TRUE(holder.write("/run/short"));
    // The second note replaces the first one whole.
    EXPECT_EQ(FileLock::read(path, 4096), "/run/short");
    // read returns at most the given number of bytes, here the first four of the note.
    EXPECT_EQ(FileLock::read(path, 4), "/run");
    EXPECT_EQ(FileLock(path, false).status(), FileLock::Status::busy);

    const FileLock other(dir.root() / "other.lock", false);
    ASSERT_EQ(other.status(), FileLock::Status::held);
    FileLock busy(dir.root() / "other.lock", false);
    // Only the holder can write; a FileLock whose status is busy refuses.
    EXPECT_FALSE(busy.write("taken"));

    const std::filesystem::path link = dir.root() / "linked.lock";
    std::filesystem::create_symlink(path, link);
    EXPECT_EQ(FileLock::read(link, 4096), "");
    const std::filesystem::path missing = dir.root() / "missing.lock";
    EXPECT_EQ(FileLock::read(missing, 4096), "");
    // Reading follows no link and creates no missing file; both give an empty note.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
} // namespace stelo::win32
