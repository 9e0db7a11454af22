// The registry parser reads files that other programs write; damaged or hostile text must give
// a consistent tree, never a crash or a runaway loop. Bounded so that it stays quick under the
// sanitizers.

#include "win32/registry_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include <time.h>

namespace stelo::win32 {
namespace {

const std::string kSample = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine
[Software\\Valve\\Steam] 1700000000
#time=1d9a0b0c0d0e0f0
"InstallPath"="C:\\Program Files (x86)\\Steam"
@="default"
"Expand"=str(2):"%SystemRoot%\\x\x4e2d\101"
"Count"=dword:0000002a
"Blob"=hex:01,02,ff,\
  10,20
"Multi"=hex(7):41,00,00,00,00,00
[Software\\Valve\\Steam\\Apps\\440]
"Running"=dword:00000001
[Software\\Link]
#link
"SymbolicLinkValue"=hex(6):5c,00
)";

// Every index in range, children and values sorted and unique: what lookups rely on.
void expectConsistent(const RegistryTree &tree) {
    for (std::uint32_t i = 0; i < tree.keyCount(); ++i) {
        const auto &node = tree.node(i);
        for (std::size_t c = 0; c < node.children.size(); ++c) {
            ASSERT_LT(node.children[c], tree.keyCount());
            if (c > 0) {
                ASSERT_LT(tree.node(node.children[c - 1]).foldedName, tree.node(node.children[c]).foldedName);
            }
        }
        for (std::size_t v = 1; v < node.values.size(); ++v) {
            ASSERT_LT(node.values[v - 1].foldedName, node.values[v].foldedName);
        }
    }
}

TEST(RegistryParserFuzz, TruncatedFilesParseToConsistentTrees) {
    for (std::size_t length = 0; length <= kSample.size(); ++length) {
        expectConsistent(parseRegistryText(std::string_view(kSample).substr(0, length)));
    }
    const RegistryTree full = parseRegistryText(kSample);
    EXPECT_GE(full.keyCount(), 6u);
}

TEST(RegistryParserFuzz, MutatedAndRandomTextParsesToConsistentTrees) {
    std::mt19937 random(20240601);
    const std::string alphabet = "[]\"\\@=:,#;(){} \t\r\nabcdefx0123456789hexdwordstrWINE\x80\xff\xe4\xb8";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string text = kSample;
        const int edits = 1 + round % 8;
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = alphabet[pick(random)];
                break;
            case 1:
                text.insert(at, 1, alphabet[pick(random)]);
                break;
            default:
                text.erase(at, 1 + random() % 16);
                break;
            }
        }
        expectConsistent(parseRegistryText(text));
    }
    for (int round = 0; round < 1000; ++round) {
        std::string text = "WINE REGISTRY Version 2\n";
        const std::size_t length = random() % 512;
        for (std::size_t i = 0; i < length; ++i) {
            text.push_back(alphabet[pick(random)]);
        }
        expectConsistent(parseRegistryText(text));
    }
}

// A hive with one key of the given path and a value in it.
std::string hiveWithKey(const std::string &path) {
    return "WINE REGISTRY Version 2\n[" + path + "]\n\"v\"=\"x\"\n";
}

// components names of the given length, joined as the file writes a key path.
std::string keyPath(std::size_t components, std::size_t nameLength) {
    std::string path;
    for (std::size_t i = 0; i < components; ++i) {
        path += std::string(nameLength, static_cast<char>('a' + i % 26)) + "\\\\";
    }
    return path;
}

// The depth of the deepest key, following first children.
std::size_t depthOf(const RegistryTree &tree) {
    std::size_t depth = 0;
    for (std::uint32_t node = RegistryTree::root; !tree.node(node).children.empty();
         node = tree.node(node).children.front()) {
        ++depth;
    }
    return depth;
}

TEST(RegistryParserFuzz, LongContinuationsStayBounded) {
    std::string text = "WINE REGISTRY Version 2\n[A]\n\"Blob\"=hex:";
    for (int i = 0; i < 20000; ++i) {
        text += "ab,\\\n  ";
    }
    text += "cd\n";
    const RegistryTree tree = parseRegistryText(text);
    const auto a = tree.child(RegistryTree::root, u"a");
    ASSERT_TRUE(a);
    const RegistryValue *blob = tree.value(*a, u"blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->data.size(), 20001u);
}

TEST(RegistryParserFuzz, KeyPathsStopAtTheRegistryLimits) {
    struct Case {
        const char *name;
        std::size_t components;
        std::size_t nameLength;
        std::size_t depth; // 0: the key is skipped with its value
    };
    const Case cases[] = {
        {"at the depth limit, names at the length limit", kMaxKeyDepth, kMaxKeyNameLength, kMaxKeyDepth},
        {"one level past the depth limit", kMaxKeyDepth + 1, 1, 0},
        {"a name one past the length limit", 3, kMaxKeyNameLength + 1, 0},
        {"40,000 levels", 40000, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RegistryTree tree = parseRegistryText(hiveWithKey(keyPath(c.components, c.nameLength)));
        EXPECT_EQ(depthOf(tree), c.depth);
        EXPECT_EQ(tree.keyCount(), 1 + c.depth);
    }
}

// The thread's CPU time of the fastest of a few parses: unlike the wall clock, it does not count
// the time other processes of a loaded machine take.
std::chrono::nanoseconds fastestParse(const std::string &text) {
    const auto cpuNow = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    auto best = std::chrono::nanoseconds::max();
    for (int round = 0; round < 9; ++round) {
        const auto start = cpuNow();
        const RegistryTree tree = parseRegistryText(text);
        best = std::min(best, cpuNow() - start);
    }
    return best;
}

TEST(RegistryParserFuzz, DeepKeyPathsCostNoMoreThanReadingTheirText) {
    // A key path of n components against a text value of the same bytes, which is read in one
    // pass: a cost that grows with the square of the path would leave the key far behind.
    for (const std::size_t components : {10000, 40000}) {
        SCOPED_TRACE(components);
        const std::string path = keyPath(components, 2);
        const auto key = fastestParse(hiveWithKey(path));
        const auto text = fastestParse("WINE REGISTRY Version 2\n[k]\n\"v\"=\"" + path + "\"\n");
        EXPECT_LT(key.count(), text.count() * 8);
    }
}

} // namespace
} // namespace stelo::win32
