#include "engine/standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace stelo::engine {
namespace {

static_assert(std::endian::native == std::endian::little, "the codec writes host-order numbers");

enum Type : uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

} // namespace

void CodecWriter::writeValue(const EncodableValue &value) {
    switch (value.index()) {
    case 0:
        writeByte(Null);
        return;
    case 1:
        writeByte(*value.getIf<bool>() ? True : False);
        return;
    case 2:
        writeByte(Int32);
        writeBytes(value.getIf<int32_t>(), sizeof(int32_t));
        return;
    case 3:
        writeByte(Int64);
        writeBytes(value.getIf<int64_t>(), sizeof(int64_t));
        return;
    case 4:
        writeByte(Float64);
        writeAlignment(sizeof(double));
        writeBytes(value.getIf<double>(), sizeof(double));
        return;
    case 5: {
        const auto &text = *value.getIf<std::string>();
        writeByte(String);
        writeSize(text.size());
        writeBytes(text.data(), text.size());
        return;
    }
    case 6:
        writeTypedList(Uint8List, *value.getIf<std::vector<uint8_t>>());
        return;
    case 7:
        writeTypedList(Int32List, *value.getIf<std::vector<int32_t>>());
        return;
    case 8:
        writeTypedList(Int64List, *value.getIf<std::vector<int64_t>>());
        return;
    case 9:
        writeTypedList(Float64List, *value.getIf<std::vector<double>>());
        return;
    case 10: {
        const auto &list = *value.getIf<EncodableList>();
        writeByte(List);
        writeSize(list.size());
        for (const auto &item : list) {
            writeValue(item);
        }
        return;
    }
    case 11: {
        const auto &map = *value.getIf<EncodableMap>();
        writeByte(Map);
        writeSize(map.size());
        for (const auto &[key, item] : map) {
            writeValue(key);
            writeValue(item);
        }
        return;
    }
    case 12:
        writeTypedList(Float32List, *value.getIf<std::vector<float>>());
        return;
    }
}

void CodecWriter::writeSize(size_t size) {
    if (size < 254) {
        writeByte(static_cast<uint8_t>(size));
    } else if (size <= std::numeric_limits<uint16_t>::max()) {
        const auto small = static_cast<uint16_t>(size);
        writeByte(254);
        writeBytes(&small, sizeof(small));
    } else if (size <= std::numeric_limits<uint32_t>::max()) {
        const auto large = static_cast<uint32_t>(size);
        writeByte(255);
        writeBytes(&large, sizeof(large));
    } else {
        throw std::length_error("a codec value holds at most 4294967295 elements");
    }
}

void CodecWriter::writeAlignment(size_t alignment) {
    const size_t misalignment = m_out.size() % alignment;
    if (misalignment != 0) {
        m_out.insert(m_out.end(), alignment - misalignment, 0);
    }
}

void CodecWriter::writeBytes(const void *data, size_t size) {
    const auto *bytes = static_cast<const uint8_t *>(data);
    m_out.insert(m_out.end(), bytes, bytes + size);
}

template <typename T> void CodecWriter::writeTypedList(uint8_t type, const std::vector<T> &list) {
    writeByte(type);
    writeSize(list.size());
    writeAlignment(sizeof(T));
    writeBytes(list.data(), list.size() * sizeof(T));
}

bool CodecReader::readByte(uint8_t &byte) {
    return readBytes(&byte, 1);
}

bool CodecReader::readValue(EncodableValue &value, int depth) {
    uint8_t type = 0;
    if (!readByte(type)) {
        return false;
    }
    return readValueOfType(type, value, depth);
}

bool CodecReader::readValueOfType(uint8_t type, EncodableValue &value, int depth) {
    switch (type) {
    case Null:
        value = std::monostate();
        return true;
    case True:
    case False:
        value = type == True;
        return true;
    case Int32: {
        int32_t number = 0;
        value = number;
        return readBytes(&std::get<int32_t>(value), sizeof(int32_t));
    }
    case Int64: {
        int64_t number = 0;
        value = number;
        return readBytes(&std::get<int64_t>(value), sizeof(int64_t));
    }
    case Float64: {
        double number = 0;
        if (!skipAlignment(sizeof(double)) || !readBytes(&number, sizeof(number))) {
            return false;
        }
        value = number;
        return true;
    }
    case String: {
        size_t size = 0;
        if (!readSize(size) || size > m_data.size() - m_pos) {
            return false;
        }
        value = std::string(reinterpret_cast<const char *>(m_data.data() + m_pos), size);
        m_pos += size;
        return true;
    }
    case Uint8List:
        return readTypedList<uint8_t>(value);
    case Int32List:
        return readTypedList<int32_t>(value);
    case Int64List:
        return readTypedList<int64_t>(value);
    case Float64List:
        return readTypedList<double>(value);
    case Float32List:
        return readTypedList<float>(value);
    case List: {
        if (depth >= kMaxMessageDepth) {
            return false;
        }
        size_t size = 0;
        // Every element takes at least one byte, so a larger count cannot be genuine.
        if (!readSize(size) || size > m_data.size() - m_pos) {
            return false;
        }
        // Grown as elements arrive: a claimed count alone never allocates.
        EncodableList list;
        for (size_t i = 0; i < size; ++i) {
            if (!readValue(list.emplace_back(), depth + 1)) {
                return false;
            }
        }
        value = std::move(list);
        return true;
    }
    case Map: {
        if (depth >= kMaxMessageDepth) {
            return false;
        }
        size_t size = 0;
        if (!readSize(size) || size > (m_data.size() - m_pos) / 2) {
            return false;
        }
        EncodableMap map;
        for (size_t i = 0; i < size; ++i) {
            auto &[key, item] = map.emplace_back();
            if (!readValue(key, depth + 1) || !readValue(item, depth + 1)) {
                return false;
            }
        }
        value = std::move(map);
        return true;
    }
    default:
        return false;
    }
}

bool CodecReader::readSize(size_t &size) {
    uint8_t first = 0;
    if (!readByte(first)) {
        return false;
    }
    if (first < 254) {
        size = first;
        return true;
    }
    if (first == 254) {
        uint16_t small = 0;
        if (!readBytes(&small, sizeof(small))) {
            return false;
        }
        size = small;
        return true;
    }
    uint32_t large = 0;
    if (!readBytes(&large, sizeof(large))) {
        return false;
    }
    size = large;
    return true;
}

bool CodecReader::skipAlignment(size_t alignment) {
    const size_t misalignment = m_pos % alignment;
    if (misalignment == 0) {
        return true;
    }
    const size_t padding = alignment - misalignment;
    if (padding > m_data.size() - m_pos) {
        return false;
    }
    m_pos += padding;
    return true;
}

bool CodecReader::readBytes(void *data, size_t size) {
    if (size > m_data.size() - m_pos) {
        return false;
    }
    if (size != 0) {
        std::memcpy(data, m_data.data() + m_pos, size);
    }
    m_pos += size;
    return true;
}

template <typename T> bool CodecReader::readTypedList(EncodableValue &value) {
    size_t size = 0;
    if (!readSize(size) || !skipAlignment(sizeof(T)) || size > (m_data.size() - m_pos) / sizeof(T)) {
        return false;
    }
    std::vector<T> list(size);
    if (!readBytes(list.data(), size * sizeof(T))) {
        return false;
    }
    value = std::move(list);
    return true;
}

std::vector<uint8_t> encodeMessage(const EncodableValue &value) {
    std::vector<uint8_t> out;
    CodecWriter(out).writeValue(value);
    return out;
}

std::optional<EncodableValue> decodeMessage(std::span<const uint8_t> message) {
    CodecReader reader(message);
    EncodableValue value;
    if (!reader.readValue(value) || !reader.atEnd()) {
        return std::nullopt;
    }
    return value;
}

} // namespace stelo::engine
