// The registry parser reads files that other programs write; damaged or hostile text must give
// a consistent tree, never a crash or a runaway loop. Bounded so that it stays quick under the
// sanitizers.

#include "support/resource_use.h"
#include "win32/registry_tree.h"
#include "win32/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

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

std::chrono::nanoseconds fastestParse(const std::string &text) {
    return stelo::test::fastestCpuTime([&] { parseRegistryText(text); }, 9);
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

// The string hash of a fixed seed that a plain std::hash gives (64-bit MurmurHash2), taken apart:
// each 8-byte block is mixed by a bijection, so a block can be chosen for any mixed value, and two
// pairs of blocks that leave the same state can follow each other in any order. n such pairs give
// 2^n names of one hash.
constexpr std::uint64_t kMurmurMul = 0xc6a4a7935bd1e995ULL;

std::uint64_t mixBlock(std::uint64_t block) {
    block *= kMurmurMul;
    block ^= block >> 47;
    return block * kMurmurMul;
}

std::uint64_t unmixBlock(std::uint64_t mixed) {
    std::uint64_t inverse = kMurmurMul;
    for (int i = 0; i < 5; ++i) {
        inverse *= 2 - kMurmurMul * inverse;
    }
    mixed *= inverse;
    mixed ^= mixed >> 47;
    return mixed * inverse;
}

// A block as a name's four UTF-16 units, when they read back as written: no path separator, no
// NUL, and each its own case-folded form.
std::optional<std::u16string> unitsOf(std::uint64_t block) {
    std::u16string units;
    for (int i = 0; i < 4; ++i) {
        const auto unit = static_cast<char16_t>(block >> (16 * i));
        if (unit == 0 || unit == u'\\' || foldCase(unit) != unit) {
            return std::nullopt;
        }
        units.push_back(unit);
    }
    return units;
}

// 2^pairs sibling names of 16 * pairs bytes whose std::hash is one value.
std::vector<std::u16string> collidingNames(int pairs) {
    const std::uint64_t length = 16 * std::uint64_t(pairs);
    std::uint64_t state = 0xc70f6907ULL ^ (length * kMurmurMul);
    std::vector<std::u16string> names{u""};
    for (int pair = 0; pair < pairs; ++pair) {
        const std::uint64_t a1 = 0x0061006100610061ULL + std::uint64_t(pair);
        const std::uint64_t a2 = 0x0062006200620062ULL;
        const std::uint64_t afterA1 = (state ^ mixBlock(a1)) * kMurmurMul;
        std::optional<std::u16string> b;
        for (std::uint64_t b1 = 0x0063006300630063ULL; !b; ++b1) {
            const std::uint64_t afterB1 = (state ^ mixBlock(b1)) * kMurmurMul;
            if (const auto b2 = unitsOf(unmixBlock(afterA1 ^ mixBlock(a2) ^ afterB1))) {
                b = *unitsOf(b1) + *b2;
            }
        }
        const std::u16string a = *unitsOf(a1) + *unitsOf(a2);
        std::vector<std::u16string> longer;
        for (const auto &name : names) {
            longer.push_back(name + a);
            longer.push_back(name + *b);
        }
        names = std::move(longer);
        state = (afterA1 ^ mixBlock(a2)) * kMurmurMul;
    }
    return names;
}

// A hive with one key under Software\Many for each name, every unit written as an escape.
std::string hiveOfSiblings(const std::vector<std::u16string> &names) {
    std::string text = "WINE REGISTRY Version 2\n";
    char escape[8];
    for (const auto &name : names) {
        text += "[Software\\\\Many\\\\";
        for (const char16_t unit : name) {
            std::snprintf(escape, sizeof escape, "\\x%04x", unsigned(unit));
            text += escape;
        }
        text += "]\n";
    }
    return text;
}

TEST(RegistryParserFuzz, SiblingKeysChosenToCollideCostWhatOrdinaryKeysCost) {
    const auto colliding = collidingNames(12);
    const std::size_t sharedHash = std::hash<std::u16string>()(colliding.front());
    ASSERT_TRUE(std::all_of(colliding.begin(), colliding.end(), [&](const std::u16string &name) {
        return std::hash<std::u16string>()(name) == sharedHash;
    }));
    // As many names of the same length, of units drawn at random from a block without case.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> unit(0x4E00, 0x9FFF);
    std::vector<std::u16string> ordinary(colliding.size());
    for (auto &name : ordinary) {
        std::generate_n(std::back_inserter(name), colliding.front().size(),
                        [&] { return static_cast<char16_t>(unit(random)); });
    }
    const std::string collidingHive = hiveOfSiblings(colliding);
    const std::string ordinaryHive = hiveOfSiblings(ordinary);
    ASSERT_EQ(collidingHive.size(), ordinaryHive.size());

    const RegistryTree tree = parseRegistryText(collidingHive);
    const auto many = tree.child(*tree.child(RegistryTree::root, u"software"), u"many");
    ASSERT_TRUE(many);
    EXPECT_EQ(tree.node(*many).children.size(), colliding.size());
    EXPECT_TRUE(tree.child(*many, colliding.back()));

    EXPECT_LT(fastestParse(collidingHive).count(), fastestParse(ordinaryHive).count() * 3);
}

} // namespace
} // namespace stelo::win32
