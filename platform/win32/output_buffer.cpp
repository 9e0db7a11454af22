/*
 * Appends bytes to a vector that grows on demand. m_length counts the written bytes, while the
 * vector's size is the storage. The multi-byte writers go through writeByte, lowest byte first,
 * and writeBytes copies a whole span after growing by exactly the shortfall.
 */
#include "win32/output_buffer.h"

#include <algorithm>

namespace stelo::win32 {

void OutputBuffer::writeByte(std::uint32_t value) {
    if (m_length == m_buffer.size()) {
        _expandBuffer();
    }
    // Only the low 8 bits are stored; writeUint16 and writeUint32 pass shifted values and rely on
    // this mask.
    m_buffer[m_length++] = static_cast<std::uint8_t>(value & 0xFF);
}

void OutputBuffer::writeUint16(std::uint32_t value) {
    writeByte(value);
    writeByte(value >> 8);
}

void OutputBuffer::writeUint32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        writeByte(value >> shift);
    }
}

void OutputBuffer::writeBytes(std::span<const std::uint8_t> bytes) {
    // With length 8000, storage 8192 and 500 bytes, the storage grows by 308 to 8500, so the copy
    // ends exactly at its end.
    if (m_length + bytes.size() > m_buffer.size()) {
        _expandBuffer(m_length + bytes.size() - m_buffer.size());
    }
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_length));
    m_length += bytes.size();
}

void OutputBuffer::_expandBuffer(std::optional<std::size_t> requiredIncrease) {
    // An increase of twice the size triples the storage: 8192 becomes 24576.
    const std::size_t increase =
        requiredIncrease.value_or(m_buffer.empty() ? kInitialSize : 2 * m_buffer.size());
    m_buffer.resize(m_buffer.size() + increase);
}

} // namespace stelo::win32
