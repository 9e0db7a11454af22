#pragma once

// The standard message codec: the byte format every channel message is written in. One byte gives
// the kind (0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64, 7 UTF-8 string, 8 uint8 list,
// 9 int32 list, 10 int64 list, 11 float64 list, 12 list, 13 map, 14 float32 list); sizes below 254
// take one byte, else 254 and a uint16 or 255 and a uint32; numbers are little endian; float64 and
// the typed lists start at a multiple of their element size counted from the start of the message.

#include "engine/encodable_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stelo::engine {

// Lists and maps nest at most this deep in a message. Real messages nest a few levels; a hostile
// one could otherwise nest until the reader's stack runs out.
inline constexpr int kMaxMessageDepth = 256;

// Writers and readers used by the message codec and by the method codec built on it. Alignment is
// counted from the first byte of the buffer, which is the first byte of the message.
class CodecWriter {
public:
    explicit CodecWriter(std::vector<uint8_t> &out)
        : m_out(out) {}

    void writeByte(uint8_t byte) { m_out.push_back(byte); }
    void writeValue(const EncodableValue &value);

private:
    void writeSize(size_t size);
    void writeAlignment(size_t alignment);
    void writeBytes(const void *data, size_t size);
    template <typename T> void writeTypedList(uint8_t type, const std::vector<T> &list);

    std::vector<uint8_t> &m_out;
};

// Every read checks the bytes that remain; a malformed or truncated buffer makes the reader fail
// (a read returns false) and it never looks outside the buffer.
class CodecReader {
public:
    explicit CodecReader(std::span<const uint8_t> data)
        : m_data(data) {}

    bool readByte(uint8_t &byte);
    bool readValue(EncodableValue &value) { return readValue(value, 0); }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    bool readValue(EncodableValue &value, int depth);
    bool readValueOfType(uint8_t type, EncodableValue &value, int depth);
    bool readSize(size_t &size);
    bool skipAlignment(size_t alignment);
    bool readBytes(void *data, size_t size);
    template <typename T> bool readTypedList(EncodableValue &value);

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
};

std::vector<uint8_t> encodeMessage(const EncodableValue &value);

// The value of a whole message, or nothing when the bytes are not exactly one well-formed value.
std::optional<EncodableValue> decodeMessage(std::span<const uint8_t> message);

} // namespace stelo::engine
