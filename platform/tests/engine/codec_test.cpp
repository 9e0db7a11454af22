/*
 * Pins the standard codec's wire format, then checks lookups, kind preservation, rejection of
 * malformed input and a seeded fuzz pass. A table of values with their exact bytes is checked
 * through encodeMessage and decodeMessage in both directions. The bytes show the format's rules:
 * one kind byte per value, and a size in one byte below 254, after 254 as a little-endian uint16,
 * or after 255 as a uint32. A float64 or typed list is padded so its payload starts at a multiple
 * of its element size, counted from the start of the message. The last two tests cover method
 * calls and success and error envelopes.
 */
#include "engine/method_codec.h"
#include "engine/standard_codec.h"

#include <gtest/gtest.h>

#include <random>

namespace stelo::engine {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes stringBytes(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

struct CodecCase {
    const char *name;
    EncodableValue value;
    Bytes bytes;
};

std::vector<CodecCase> codecCases() {
    // 253 and 254 fall on either side of the one-byte size limit, and 65535 and 65536 on either
    // side of the uint16 limit.
    const std::string s253(253, 'x');
    const std::string s254(254, 'x');
    const std::string s65535(65535, 'x');
    const std::string s65536(65536, 'x');
    // Trace of the float-after-string row: list kind 12 and count 2 take offsets 0 and 1, the
    // string takes 2 to 5, kind 6 lands on 6, one zero pads offset 7, and the double fills 8 to
    // 15.
    return {
        {"null", EncodableValue(), {0}},
        {"true", true, {1}},
        {"false", false, {2}},
        {"int32", int32_t(1), {3, 1, 0, 0, 0}},
        {"negative int32", int32_t(-2), {3, 0xfe, 0xff, 0xff, 0xff}},
        {"int64 stays int64", int64_t(1), {4, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"int64 beyond 32 bits", int64_t(1) << 40, {4, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"float64 aligned to 8", 1.0, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"string", "hello", Bytes{7, 5} + stringBytes("hello")},
        {"utf-8 string", "Dokumente\xc3\xbc", Bytes{7, 11} + stringBytes("Dokumente\xc3\xbc")},
        {"empty string", "", {7, 0}},
        {"size 253 in one byte", s253, Bytes{7, 253} + stringBytes(s253)},
        {"size 254 as uint16", s254, Bytes{7, 254, 254, 0} + stringBytes(s254)},
        {"size 65535 as uint16", s65535, Bytes{7, 254, 0xff, 0xff} + stringBytes(s65535)},
        {"size 65536 as uint32", s65536, Bytes{7, 255, 0, 0, 1, 0} + stringBytes(s65536)},
        {"uint8 list unaligned", Bytes{1, 2, 3}, {8, 3, 1, 2, 3}},
        {"int32 list aligned to 4",
         std::vector<int32_t>{1, -1},
         {9, 2, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}},
        {"int64 list aligned to 8",
         std::vector<int64_t>{2},
         {10, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
        {"float64 list aligned to 8",
         std::vector<double>{1.0},
         {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"float32 list aligned to 4", std::vector<float>{1.0f}, {14, 1, 0, 0, 0, 0, 0x80, 0x3f}},
        {"empty float64 list still aligned", std::vector<double>{}, {11, 0, 0, 0, 0, 0, 0, 0}},
        {"list", EncodableList{int32_t(1), "a"}, {12, 2, 3, 1, 0, 0, 0, 7, 1, 'a'}},
        {"float64 aligned after a string",
         EncodableList{"ab", 1.0},
         {12, 2, 7, 2, 'a', 'b', 6, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"int32 list aligned after a string",
         EncodableList{"a", std::vector<int32_t>{7}},
         {12, 2, 7, 1, 'a', 9, 1, 0, 7, 0, 0, 0}},
        {"map keeps its order",
         EncodableMap{{"b", int32_t(1)}, {"a", int32_t(2)}},
         {13, 2, 7, 1, 'b', 3, 1, 0, 0, 0, 7, 1, 'a', 3, 2, 0, 0, 0}},
        {"nested maps",
         EncodableMap{{"outer", EncodableMap{{"inner", EncodableList{true, EncodableValue()}}}}},
         Bytes{13, 1, 7, 5} + stringBytes("outer") + Bytes{13, 1, 7, 5} + stringBytes("inner") +
             Bytes{12, 2, 1, 0}},
        {"map with non-string keys",
         EncodableMap{{int32_t(1), "one"}, {EncodableValue(), false}},
         {13, 2, 3, 1, 0, 0, 0, 7, 3, 'o', 'n', 'e', 0, 2}},
    };
}

TEST(StandardCodec, EncodesEachKindToItsExactBytesAndBack) {
    for (const auto &row : codecCases()) {
        SCOPED_TRACE(row.name);
        // The bytes are compared exactly before decoding back; the final check also requires the
        // decoded value to hold the same variant alternative as the original.
        EXPECT_EQ(encodeMessage(row.value), row.bytes);
        const auto decoded = decodeMessage(row.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, row.value);
        EXPECT_EQ(decoded->index(), row.value.index());
    }
}

TEST(StandardCodec, MapEntriesAreFoundByKey) {
    const auto decoded =
        decodeMessage(encodeMessage(EncodableMap{{"gameId", "steam_570"}, {int32_t(1), true}}));
    ASSERT_TRUE(decoded.has_value());
    // find yields nullptr when the key is absent, when only its kind differs (int64 1 does not
    // match int32 1), or when the value is not a map at all.
    ASSERT_NE(decoded->find("gameId"), nullptr);
    EXPECT_EQ(*decoded->find("gameId")->getIf<std::string>(), "steam_570");
    EXPECT_EQ(*decoded->find(int32_t(1)), EncodableValue(true));
    EXPECT_EQ(decoded->find("exeName"), nullptr);
    EXPECT_EQ(decoded->find(int64_t(1)), nullptr) << "keys match by kind as well as value";
    EXPECT_EQ(EncodableValue("not a map").find("gameId"), nullptr);
}

TEST(StandardCodec, Int32AndInt64OfTheSameNumberStayApart) {
    EXPECT_NE(EncodableValue(int32_t(5)), EncodableValue(int64_t(5)));
    EXPECT_TRUE(decodeMessage(encodeMessage(int32_t(5)))->getIf<int32_t>() != nullptr);
    EXPECT_TRUE(decodeMessage(encodeMessage(int64_t(5)))->getIf<int64_t>() != nullptr);
}

TEST(StandardCodec, RejectsMalformedBytes) {
    // Each buffer fails for a different reason: an unknown kind, a size or count reaching past the
    // end, a missing value, bytes left after one complete value, or nesting too deep to accept.
    const std::vector<std::pair<const char *, Bytes>> cases = {
        {"empty", {}},
        {"unknown kind 5", {5, 0}},
        {"unknown kind 15", {15}},
        {"truncated int32", {3, 1, 2}},
        {"truncated int64", {4, 1, 2, 3, 4}},
        {"float64 without its padding", {6, 0, 0}},
        {"string longer than the buffer", {7, 5, 'a'}},
        {"size 254 cut short", {7, 254, 1}},
        {"size 255 claiming 4 GiB", {7, 255, 0xff, 0xff, 0xff, 0xff, 'a'}},
        {"typed list claiming more than remains", {11, 255, 0xff, 0xff, 0xff, 0x0f, 0, 0}},
        {"list claiming more elements than bytes", {12, 3, 0}},
        {"map with a key but no value", {13, 1, 0}},
        {"trailing bytes", {0, 0}},
        {"nesting deeper than any message",
         [] {
             // 100000 one-element lists wrapped around a null: every size is right, so only a
             // limit on nesting depth can make this fail.
             Bytes nested;
             for (int i = 0; i < 100000; ++i) {
                 nested.push_back(12);
                 nested.push_back(1);
             }
             nested.push_back(0);
             return nested;
         }()},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodeMessage(bytes).has_value());
    }
}

TEST(StandardCodec, TruncatedAndRandomBuffersNeverDecodeWrongly) {
    // Every strict prefix of a message is incomplete: a value's bytes say where it ends.
    for (const auto &row : codecCases()) {
        // The long-string rows are skipped, since decoding every prefix of a 64 KiB buffer would
        // cost quadratically many bytes.
        if (row.bytes.size() > 4096) {
            continue;
        }
        for (size_t length = 0; length < row.bytes.size(); ++length) {
            // first(length) views the leading bytes without copying, and the message names the row
            // and length of any prefix that wrongly decodes.
            ASSERT_FALSE(decodeMessage(std::span(row.bytes).first(length)).has_value())
                << row.name << " " << length;
        }
    }
    // Random and mutated buffers: whatever decodes must encode to something that decodes the same.
    std::mt19937 random(20240611);
    // The fixed seed makes a failing round repeatable.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 15);
    // Anything that decodes must encode to bytes that decode and re-encode to the same bytes, so
    // the encoding is a fixed point after one round. The method-call and envelope decoders run on
    // the same buffer only to exercise them, and their results are ignored.
    auto check = [](const Bytes &buffer) {
        const auto value = decodeMessage(buffer);
        if (value) {
            const Bytes again = encodeMessage(*value);
            const auto reread = decodeMessage(again);
            ASSERT_TRUE(reread.has_value());
            EXPECT_EQ(encodeMessage(*reread), again);
        }
        decodeMethodCall(buffer);
        decodeEnvelope(buffer);
    };
    for (int round = 0; round < 20000; ++round) {
        // Buffer lengths run from 0 to 47 bytes.
        Bytes buffer(random() % 48);
        for (auto &b : buffer) {
            // Mostly small numbers, so that kinds and sizes line up often enough to go deep.
            b = static_cast<uint8_t>(random() % 3 == 0 ? byte(random) : kind(random));
        }
        check(buffer);
    }
    for (const auto &row : codecCases()) {
        if (row.bytes.size() > 4096) {
            continue;
        }
        for (int round = 0; round < 200; ++round) {
            Bytes buffer = row.bytes;
            // One random position gets a random byte, so most mutations keep a valid message
            // around the changed byte.
            buffer[random() % buffer.size()] = static_cast<uint8_t>(byte(random));
            check(buffer);
        }
    }
}

TEST(MethodCodec, CallsAndEnvelopesHaveTheirExactBytes) {
    // A call is the method name as a string followed by the argument: the name fills offsets 0 to
    // 2, kind 6 sits at 3, four zeros pad 4 to 7, and the double starts at 8.
    const Bytes call = encodeMethodCall({"m", 1.0});
    // The float is aligned from the start of the whole call, not of the argument.
    EXPECT_EQ(call, (Bytes{7, 1, 'm', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    const auto decodedCall = decodeMethodCall(call);
    ASSERT_TRUE(decodedCall.has_value());
    EXPECT_EQ(decodedCall->method, "m");
    EXPECT_EQ(decodedCall->arguments, EncodableValue(1.0));

    // A success envelope is byte 0 then the value; an error is byte 1, then the code, the message
    // and the details. An empty message is written as null, as this first error case shows.
    EXPECT_EQ(encodeSuccessEnvelope(int32_t(7)), (Bytes{0, 3, 7, 0, 0, 0}));
    EXPECT_EQ(encodeErrorEnvelope("bad", "", EncodableValue()), (Bytes{1, 7, 3, 'b', 'a', 'd', 0, 0}));
    EXPECT_EQ(encodeErrorEnvelope("bad", "why", true),
              (Bytes{1, 7, 3, 'b', 'a', 'd', 7, 3, 'w', 'h', 'y', 1}));

    const auto success = decodeEnvelope(Bytes{0, 3, 7, 0, 0, 0});
    ASSERT_TRUE(success.has_value());
    EXPECT_EQ(success->kind, MethodResponse::Kind::Success);
    EXPECT_EQ(success->value, EncodableValue(int32_t(7)));

    const auto error = decodeEnvelope(Bytes{1, 7, 3, 'b', 'a', 'd', 7, 3, 'w', 'h', 'y', 1});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, MethodResponse::Kind::Error);
    EXPECT_EQ(error->errorCode, "bad");
    EXPECT_EQ(error->errorMessage, "why");
    EXPECT_EQ(error->errorDetails, EncodableValue(true));
}

TEST(MethodCodec, RejectsMalformedCallsAndEnvelopes) {
    // A call must be a string name followed by exactly one value. An envelope needs a known first
    // byte, a string code, a message that is a string or null, and details.
    EXPECT_FALSE(decodeMethodCall(Bytes{3, 1, 0, 0, 0, 0}).has_value()) << "method name is not a string";
    EXPECT_FALSE(decodeMethodCall(Bytes{7, 1, 'm'}).has_value()) << "no argument";
    EXPECT_FALSE(decodeMethodCall(Bytes{7, 1, 'm', 0, 0}).has_value()) << "trailing bytes";
    EXPECT_FALSE(decodeEnvelope(Bytes{}).has_value());
    EXPECT_FALSE(decodeEnvelope(Bytes{2, 0}).has_value()) << "unknown envelope";
    EXPECT_FALSE(decodeEnvelope(Bytes{0}).has_value()) << "success without a value";
    EXPECT_FALSE(decodeEnvelope(Bytes{1, 3, 1, 0, 0, 0, 0, 0}).has_value()) << "code is not a string";
    EXPECT_FALSE(decodeEnvelope(Bytes{1, 7, 1, 'c', 1, 0}).has_value())
        << "message is neither string nor null";
    EXPECT_FALSE(decodeEnvelope(Bytes{1, 7, 1, 'c', 0}).has_value()) << "no details";
}

} // namespace
} // namespace stelo::engine
