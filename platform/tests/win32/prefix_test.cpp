/*
 * Checks that the user folder under the prefix's drive_c/users takes the USER name only when it is
 * one plain path component. An empty name, ".", "..", or a name holding a slash or backslash falls
 * back to "wine".
 */
#include "scratch_dir.h"

#include "win32/prefix.h"

#include <gtest/gtest.h>

namespace stelo::win32 {
namespace {

TEST(PrefixUserName, OnlyAPlainNameNamesTheUserFolder) {
    struct Case {
        const char *user;
        const char *folder;
        bool refused;
    };
    const Case cases[] = {
        {"alice", "alice", false}, {"Jörg Müller", "Jörg Müller", false},
        {"a.b", "a.b", false},     {"../../../../../escape_user", "wine", true},
        {"../x", "wine", true},    {"..", "wine", true},
        {".", "wine", true},       {"", "wine", true},
        {"a/b", "wine", true},     {"a\\b", "wine", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        test::ScratchDir dir;
        dir.setEnv("USER", c.user);
        EXPECT_EQ(prefixUserName(), c.folder);
        EXPECT_EQ(userProfileDir(), dir.root() / "drive_c" / "users" / c.folder);
        // refusedUserName reports the rejected USER value exactly as given, and reports nothing
        // when the name was accepted.
        EXPECT_EQ(refusedUserName(), c.refused ? std::optional<std::string>(c.user) : std::nullopt);
    }
}

} // namespace
} // namespace stelo::win32
