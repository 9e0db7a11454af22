// Every reader of outside data that builds a tree, fed documents nested to its limit, one level
// past it, 300,000 levels deep and 300,000 levels opened but never closed. The deep ones must
// give the reader's ordinary error, never a stack overflow (the asan preset has the smallest
// stack); a document at the limit is read as before.

#include "engine/standard_codec.h"
#include "utils/vdf/vdf_decoder.h"
#include "win32/registry_tree.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace stelo {
namespace {

constexpr int kDeep = 300000;

// Whether the reader accepts a document of levels nested sections; closed false leaves every
// one of them open.
using Reader = std::function<bool(int levels, bool closed)>;

bool vdfAccepts(int levels, bool closed) {
    QString text;
    for (int i = 0; i < levels; ++i) {
        text += QStringLiteral("\"k\"\n{\n");
    }
    text += QStringLiteral("\"leaf\"\t\"1\"\n");
    if (closed) {
        text += QStringLiteral("}\n").repeated(levels);
    }
    try {
        const VdfMap root = VdfCodec().decode(text);
        return true;
    } catch (const VdfFormatError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Nested too deeply on line ")))
            << error.what();
        return false;
    }
}

bool codecAccepts(int levels, bool closed) {
    // A list of one element, levels times, around a null; unclosed, the innermost is missing.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < levels; ++i) {
        bytes.push_back(12);
        bytes.push_back(1);
    }
    if (closed) {
        bytes.push_back(0);
    }
    return engine::decodeMessage(bytes).has_value();
}

// Qt's parser, which reads the backend's replies, the mod lists and the game lists, has a limit
// of its own.
bool jsonAccepts(int levels, bool closed) {
    QByteArray text = QByteArray("{\"k\":").repeated(levels) + "1";
    if (closed) {
        text += QByteArray("}").repeated(levels);
    }
    QJsonParseError error{};
    QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        EXPECT_EQ(error.error, closed ? QJsonParseError::DeepNesting : error.error);
    }
    return error.error == QJsonParseError::NoError;
}

// A registry key path of levels components; unclosed, the key's "]" is missing.
bool registryAccepts(int levels, bool closed) {
    std::string text = "WINE REGISTRY Version 2\n[";
    for (int i = 0; i < levels; ++i) {
        text += "k\\\\";
    }
    text += closed ? "]\n\"v\"=\"x\"\n" : "\n";
    const win32::RegistryTree tree = win32::parseRegistryText(text);
    return tree.keyCount() == std::size_t(levels) + 1;
}

TEST(NestingLimits, EveryTreeReaderStopsAtItsLimit) {
    struct Row {
        const char *reader;
        int limit;
        Reader accepts;
    };
    const Row rows[] = {
        {"VDF decoder", int(VdfDecoder::maxDepth), vdfAccepts},
        {"message codec", engine::kMaxMessageDepth, codecAccepts},
        {"JSON parser", 1024, jsonAccepts},
        {"registry reader", int(win32::kMaxKeyDepth), registryAccepts},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reader);
        EXPECT_TRUE(row.accepts(row.limit, true)) << "at the limit";
        EXPECT_FALSE(row.accepts(row.limit + 1, true)) << "one past the limit";
        EXPECT_FALSE(row.accepts(kDeep, true)) << kDeep << " levels";
        EXPECT_FALSE(row.accepts(kDeep, false)) << kDeep << " levels left open";
    }
}

TEST(NestingLimits, ADeepVdfTreeIsReleasedWithoutRecursion) {
    // Far deeper than a decoded document can be, built by hand; a copy shares the inner maps.
    VdfMap root;
    VdfMap *level = &root;
    for (int i = 0; i < kDeep; ++i) {
        level = level->insert(QStringLiteral("k"), VdfValue(std::make_shared<VdfMap>())).map();
    }
    level->insert(QStringLiteral("leaf"), VdfValue::fromWritten(u"1"));
    auto copy = std::make_unique<VdfMap>(root);
    root = VdfMap();
    const VdfMap *found = copy.get();
    for (int i = 0; i < kDeep; ++i) {
        found = found->find(QStringLiteral("k"))->map();
    }
    EXPECT_NE(found->find(QStringLiteral("leaf")), nullptr);
    copy.reset();
}

} // namespace
} // namespace stelo
