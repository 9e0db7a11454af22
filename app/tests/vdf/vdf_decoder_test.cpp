/*
 * Tests VdfCodec's decoder on text documents made of quoted or bare keys and values and
 * brace-delimited sections. A dump helper turns a decoded VdfMap into one line, so each case
 * compares against a single string. decodeOrError folds a VdfFormatError into that same string.
 * The case table fixes the syntax rules, the error messages with their line numbers, value typing
 * and merge rules. Further tests cover special numbers and written forms, order and lookup over
 * many keys, random input that may fail only with VdfFormatError, and keys built to collide in a
 * hash.
 */
#include "support/resource_use.h"
#include "utils/vdf/vdf_decoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace stelo {
namespace {

// A decoded document in one line: texts quoted as they stand, integers bare, floating-point
// numbers with an "r", sections in braces, entries in the document's order.
QString dump(const VdfMap &map);

// Switches on kind(), and each branch reads only the accessor that matches that kind, so a value
// is never read through the wrong type.
QString dump(const VdfValue &value) {
    switch (value.kind()) {
    case VdfValue::Kind::null:
        return QStringLiteral("null");
    case VdfValue::Kind::boolean:
        return *value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case VdfValue::Kind::integer:
        return QString::number(*value.integer());
    case VdfValue::Kind::real:
        // The "r" prefix tells a real 1.5 apart from an integer. QString::number uses six
        // significant digits, which is why 9223372036854775808, one past the 64-bit maximum, dumps
        // as r9.22337e+18.
        return QLatin1Char('r') + QString::number(*value.real());
    case VdfValue::Kind::text:
        return QLatin1Char('"') + *value.text() + QLatin1Char('"');
    case VdfValue::Kind::map:
        return dump(*value.map());
    }
    // Reached only if kind() returns a value outside the enumerators listed above.
    return {};
}

QString dump(const VdfMap &map) {
    QStringList entries;
    // Because entries are joined in stored order, the dump also checks order: {a:3,b:2} shows that
    // a replaced value keeps the place of its first appearance.
    for (const auto &[key, value] : map.entries()) {
        entries << key + QLatin1Char(':') + dump(value);
    }
    return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The dump of the document, or the error's message.
QString decodeOrError(const QString &input) {
    try {
        return dump(VdfCodec().decode(input));
    } catch (const VdfFormatError &error) {
        // Only VdfFormatError becomes text; any other exception escapes and fails the test on its
        // own.
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

struct Case {
    const char *name;
    const char *input;
    const char *expected;
};

// Rules fixed by these rows: bare keys and values must be lower-case, and an upper-case bare value
// leaves a section open. Numbers accept a sign, hexadecimal, surrounding blanks and leading zeros,
// while "True", "" and "12abc" stay text. A repeated section is merged. A section over a plain
// value fails at its first entry, but over null it becomes a section.
const Case kCases[] = {
    {"manifest with a nested section",
     "\"AppState\"\n{\n\t\"appid\"\t\t\"570\"\n\t\"name\"\t\t\"Dota 2\"\n\t\"UserConfig\"\n\t{\n"
     "\t\t\"language\"\t\t\"english\"\n\t}\n}\n",
     R"({AppState:{appid:570,name:"Dota 2",UserConfig:{language:"english"}}})"},
    {"doubled backslashes stay", R"("path"		"C:\\Program Files (x86)\\Steam")",
     R"({path:"C:\\Program Files (x86)\\Steam"})"},
    {"escaped quotes stay", R"("a" "say \"hi\"")", R"({a:"say \"hi\""})"},
    {"brace on the section line fails on the next line", "\"a\" {\n\"b\" \"c\"\n}",
     "error: Invalid syntax on line 2."},
    {"bare lower-case key and value", "key value_1-x", R"({key:"value_1-x"})"},
    {"upper-case bare key fails", "Key value", "error: Invalid syntax on line 1."},
    {"upper-case bare value opens a section", "\"key\" Value", "error: Open parentheses somewhere."},
    {"empty quoted key fails", "\"\" \"x\"", "error: Invalid syntax on line 1."},
    {"leading-zero appid is a number", "\"appid\" \"0570\"", "{appid:570}"},
    {"multi-line value keeps line feeds and unTrimmed lines", "\"a\" \"one\n   two  \n three\"\n\"b\" \"c\"",
     "{a:\"one\n   two  \n three\",b:\"c\"}"},
    {"unclosed quote at the end", "\"a\" \"b\"\n\"c\" \"open\nmore", "error: Unclosed quote from line 2."},
    {"backslash before the line end never closes", "\"a\" \"abc\\\n\"b\" \"c\"",
     "error: Unclosed quote from line 1."},
    {"comments", "// head\n/* block\n\"x\" \"y\"\nstill comment */\n/* one line */\n/x\n\"k\" \"v\"",
     R"({k:"v"})"},
    {"a key line ending in */ is skipped", "\"a\" \"b\" */\n\"c\" \"d\"", R"({c:"d"})"},
    {"missing closing brace", "\"a\"\n{\n\"b\" \"c\"", "error: Open parentheses somewhere."},
    {"one closing brace too many at the end", "\"a\" \"b\"\n}", "error: Open parentheses somewhere."},
    {"a key after the root was closed", "}\n\"a\" \"b\"", "error: Invalid syntax on line 2."},
    {"a brace after the root was closed", "}\n}", "error: Invalid syntax on line 2."},
    {"section over a plain value fails at its first entry", "\"a\" \"1\"\n\"a\"\n{\n\"b\" \"c\"\n}",
     "error: Invalid syntax on line 4."},
    {"section over a plain value without entries", "\"a\" \"1\"\n\"a\"\n{\n}", "{a:1}"},
    {"section over null", "\"s\" \"null\"\n\"s\"\n{\n\"x\" \"1\"\n}", "{s:{x:1}}"},
    {"a section of the same name is continued", "\"s\"\n{\n\"x\" \"1\"\n}\n\"s\"\n{\n\"y\" \"2\"\n}",
     "{s:{x:1,y:2}}"},
    {"a later value replaces an earlier one in its place", "\"a\" \"1\"\n\"b\" \"2\"\n\"a\" \"3\"",
     "{a:3,b:2}"},
    {"whatever follows the value is ignored", "\"a\" \"b\" \"c\" // note", R"({a:"b"})"},
    {"carriage returns and blank lines", "\"a\"\r\n{\r\n\r\n\t\"b\"\t\"c\"\r\n}\r\n", R"({a:{b:"c"}})"},
    {"stray opening braces are skipped", "{\n\"a\" \"b\"\n{", R"({a:"b"})"},
    {"empty document", "", "{}"},
    {"value conversions",
     "\"i\" \"-12\"\n\"p\" \"+7\"\n\"s\" \" 42 \"\n\"h\" \"0x1F\"\n\"f\" \"1.5\"\n\"e\" \"1e3\"\n\"d\" "
     "\".5\"\n"
     "\"t\" \"1.\"\n\"y\" \"true\"\n\"n\" \"false\"\n\"z\" \"null\"\n\"u\" \"undefined\"\n\"c\" \"True\"\n"
     "\"m\" \"\"\n\"x\" \"12abc\"\n\"q\" \"e5\"",
     R"({i:-12,p:7,s:42,h:31,f:r1.5,e:r1000,d:r0.5,t:r1,y:true,n:false,z:null,u:null,c:"True",m:"",x:"12abc",q:"e5"})"},
    {"numbers at and beyond the 64-bit range",
     "\"max\" \"9223372036854775807\"\n\"min\" \"-9223372036854775808\"\n\"over\" \"9223372036854775808\"\n"
     "\"hex\" \"0xFFFFFFFFFFFFFFFFFF\"\n\"huge\" \"1e999\"",
     R"({max:9223372036854775807,min:-9223372036854775808,over:r9.22337e+18,hex:"0xFFFFFFFFFFFFFFFFFF",huge:rinf})"},
};

TEST(VdfDecoder, Cases) {
    for (const Case &c : kCases) {
        // All rows run in one test, so each row's name goes into the failure message.
        EXPECT_EQ(decodeOrError(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(VdfDecoder, SpecialNumbersAndWrittenForms) {
    const VdfMap map =
        VdfCodec().decode(QStringLiteral("\"nan\" \"NaN\"\n\"inf\" \"-Infinity\"\n\"name\" "
                                         "\"0x10\"\n\"zero\" \"007\"\n\"big\" \"12345678901234567890\""));
    // NaN is tested with isnan because NaN never compares equal to itself.
    EXPECT_TRUE(std::isnan(*map.find(QStringLiteral("nan"))->real()));
    EXPECT_EQ(*map.find(QStringLiteral("inf"))->real(), -INFINITY);
    // A number keeps the text it was written as; its text form is its decimal digits.
    EXPECT_EQ(map.find(QStringLiteral("name"))->written(), QStringLiteral("0x10"));
    EXPECT_EQ(map.find(QStringLiteral("zero"))->written(), QStringLiteral("007"));
    EXPECT_EQ(map.find(QStringLiteral("name"))->toText(), QStringLiteral("16"));
    EXPECT_EQ(map.find(QStringLiteral("zero"))->toText(), QStringLiteral("7"));
    // 12345678901234567890 is beyond the signed 64-bit maximum of 9223372036854775807 and so
    // decodes as a real, yet its text form still gives every digit instead of a rounded
    // floating-point form.
    EXPECT_EQ(map.find(QStringLiteral("big"))->toText(), QStringLiteral("12345678901234567890"));
}

TEST(VdfDecoder, ManyKeysKeepTheirOrderAndLookups) {
    QString input = QStringLiteral("\"apps\"\n{\n");
    // Keys are written from 999 down to 0, so a map that sorted its keys, numerically or as
    // strings, would fail the front and back checks below.
    for (int i = 999; i >= 0; --i) {
        input += QStringLiteral("\"%1\" \"%2\"\n").arg(i).arg(i * 2);
    }
    // A second "500" replaces the value 1000 in place: the size stays 1000 and lookup returns the
    // text "x".
    input += QStringLiteral("\"500\" \"x\"\n}\n");
    const VdfMap root = VdfCodec().decode(input);
    const VdfMap &apps = *root.find(QStringLiteral("apps"))->map();
    ASSERT_EQ(apps.size(), 1000);
    EXPECT_EQ(apps.entries().front().first, QStringLiteral("999"));
    EXPECT_EQ(apps.entries().back().first, QStringLiteral("0"));
    EXPECT_EQ(*apps.find(QStringLiteral("500"))->text(), QStringLiteral("x"));
    // Key 7 was written with 7 * 2 = 14, which decodes as an integer.
    EXPECT_EQ(*apps.find(QStringLiteral("7"))->integer(), 14);
    EXPECT_EQ(apps.find(QStringLiteral("1000")), nullptr);
}

// Any input either decodes or fails with a format error: nothing else escapes, nothing crashes.
TEST(VdfDecoder, RandomInputDecodesOrFailsCleanly) {
    // Quotes, braces, backslashes, slashes, stars and line ends are listed more than once, so they
    // are drawn more often than letters.
    const QString alphabet = QStringLiteral("\"\"\"{}{}\\\\//**\n\n\n\r\t  abcZ019-_.x+e");
    const QString valid = QStringLiteral(
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Steam\"\n\t\t\"apps\"\n\t\t{\n"
        "\t\t\t\"570\"\t\t\"123\"\n\t\t}\n\t}\n}\n");
    // A fixed seed draws the same inputs on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        QString input;
        // Even rounds build random strings of 0 to 299 characters; odd rounds overwrite 1 to 4
        // characters of a valid document, which reaches deeper into the parser than pure noise.
        if (round % 2 == 0) {
            const int length = static_cast<int>(random() % 300);
            for (int i = 0; i < length; ++i) {
                input += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
            }
        } else {
            input = valid;
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
                input[static_cast<qsizetype>(random() % input.size())] =
                    alphabet[static_cast<qsizetype>(random() % alphabet.size())];
            }
        }
        try {
            VdfCodec().decode(input);
        } catch (const VdfFormatError &) {
        } catch (const std::exception &error) {
            FAIL() << "unexpected error " << error.what() << " for " << input.toStdString();
        }
    }
}

// A section of the given keys, each with the value 1.
QString sectionOf(const QStringList &keys) {
    QString input = QStringLiteral("\"apps\"\n{\n");
    for (const QString &key : keys) {
        // Every key gets the value "1", so the two inputs differ only in their key text.
        input += QLatin1Char('"') + key + QStringLiteral("\"\t\"1\"\n");
    }
    return input + QStringLiteral("}\n");
}

TEST(VdfDecoder, KeysChosenToCollideCostWhatOrdinaryKeysCost) {
    // Keys of 15 units, each U+4E61 or U+CE61 (they differ in the top bit only), with an even
    // number of the latter: a multiplicative string hash such as FNV-1a gives all 16,384 the same
    // low 16 bits, which pick the bucket, whatever seed starts it.
    constexpr int kLength = 15;
    QStringList colliding;
    // Each of the 2^15 = 32768 masks chooses, position by position, which of the two units to use;
    // keeping masks with an even count of set bits leaves 16384 distinct keys.
    for (unsigned pattern = 0; pattern < (1u << kLength); ++pattern) {
        if (std::popcount(pattern) % 2 == 0) {
            QString key;
            for (int i = 0; i < kLength; ++i) {
                key += QChar(char16_t((pattern >> i) & 1 ? 0xCE61 : 0x4E61));
            }
            colliding << key;
        }
    }
    // As many keys of the same length, of units drawn at random.
    std::mt19937 random(66);
    // Units drawn from the CJK range are each one UTF-16 unit, so the ordinary keys are as long as
    // the colliding ones, and the two inputs come out equal in size, as checked below.
    std::uniform_int_distribution<int> unit(0x4E00, 0x9FFF);
    QStringList ordinary;
    for (qsizetype k = 0; k < colliding.size(); ++k) {
        QString key;
        for (int i = 0; i < kLength; ++i) {
            key += QChar(char16_t(unit(random)));
        }
        ordinary << key;
    }
    const QString collidingInput = sectionOf(colliding);
    const QString ordinaryInput = sectionOf(ordinary);
    ASSERT_EQ(collidingInput.size(), ordinaryInput.size());

    const VdfMap root = VdfCodec().decode(collidingInput);
    const VdfMap &apps = *root.find(QStringLiteral("apps"))->map();
    // Every colliding key must remain its own entry and still be found by lookup.
    ASSERT_EQ(apps.size(), colliding.size());
    EXPECT_EQ(*apps.find(colliding.back())->integer(), 1);

    // Returns a callable that decodes the given input; the inner lambda holds a reference, which
    // stays valid because both inputs outlive the timing calls.
    const auto decode = [](const QString &input) {
        return [&input] {
            VdfCodec().decode(input);
        };
    };
    // Colliding keys must decode in less than three times the CPU time of ordinary ones; the
    // margin absorbs timing noise but not a cost that grows with the number of colliding keys.
    EXPECT_LT(test::fastestCpuTime(decode(collidingInput)).count(),
              test::fastestCpuTime(decode(ordinaryInput)).count() * 3);
}

} // namespace
} // namespace stelo
