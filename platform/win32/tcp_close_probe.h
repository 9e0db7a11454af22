#pragma once

// Qt reports a connection the peer reset exactly as one it closed (RemoteHostClosedError either
// way) and lets go of its descriptor before anyone can ask which it was. A second descriptor on
// the same socket keeps the socket, and so its state, readable after Qt has closed its own: a
// clean close leaves it waiting for our close, a reset leaves it closed. A Windows build asks its
// own socket layer the same question.

#include <cstdint>

namespace stelo::win32 {

class TcpCloseProbe {
public:
    TcpCloseProbe() = default;
    TcpCloseProbe(const TcpCloseProbe &) = delete;
    TcpCloseProbe &operator=(const TcpCloseProbe &) = delete;
    ~TcpCloseProbe();

    // Watches the socket behind descriptor from now on.
    void watch(std::intptr_t descriptor);
    // True once the peer has reset the watched connection.
    bool wasReset() const;
    // Lets go of the socket, which then closes with the last descriptor.
    void release();

private:
    int m_descriptor = -1;
};

} // namespace stelo::win32
