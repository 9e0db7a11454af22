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
    std::optional<FileLock> first(std::in_place, path, true);
    ASSERT_EQ(first->status(), FileLock::Status::held) << first->error();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(FileLock(path, false).status(), FileLock::Status::busy);
    first.reset();
    EXPECT_EQ(FileLock(path, false).status(), FileLock::Status::held);

    const std::filesystem::path target = dir.root() / "elsewhere";
    const std::filesystem::path link = dir.root() / "linked.lock";
    std::filesystem::create_symlink(target, link);
    const FileLock through(link, true);
    EXPECT_EQ(through.status(), FileLock::Status::failed);
    EXPECT_FALSE(through.error().empty());
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
} // namespace stelo::win32
