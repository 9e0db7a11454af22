#pragma once

// A growable byte buffer for assembling little-endian file images such as ICO files. Growth
// follows a fixed rule (single bytes triple the storage, a block grows it to exactly what is
// needed) so that the storage of a whole icon is allocated once or twice.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stelo::win32 {

class OutputBuffer {
public:
    static constexpr std::size_t kInitialSize = 8192;

    // Each appends the lowest 8, 16 or 32 bits of value, lowest byte first.
    void writeByte(std::uint32_t value);
    void writeUint16(std::uint32_t value);
    void writeUint32(std::uint32_t value);
    void writeBytes(std::span<const std::uint8_t> bytes);

    // A view of what was written; it is invalidated by the next write.
    std::span<const std::uint8_t> getBytes() const { return {m_buffer.data(), m_length}; }

    std::size_t length() const { return m_length; }
    // The size of the storage, written or not.
    std::size_t storageSize() const { return m_buffer.size(); }

private:
    // Grows the storage by requiredIncrease, or by twice its size (8192 when empty).
    void _expandBuffer(std::optional<std::size_t> requiredIncrease = std::nullopt);

    std::vector<std::uint8_t> m_buffer = std::vector<std::uint8_t>(kInitialSize);
    std::size_t m_length = 0;
};

} // namespace stelo::win32
