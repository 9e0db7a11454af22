#include "win32/tcp_close_probe.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace stelo::win32 {

TcpCloseProbe::~TcpCloseProbe() {
    release();
}

void TcpCloseProbe::watch(std::intptr_t descriptor) {
    release();
    m_descriptor = ::fcntl(static_cast<int>(descriptor), F_DUPFD_CLOEXEC, 0);
}

bool TcpCloseProbe::wasReset() const {
    if (m_descriptor < 0) {
        return false;
    }
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(m_descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return false;
    }
    // A peer's FIN leaves the socket in CLOSE_WAIT until we close; only a reset closes it.
    return info.tcpi_state == TCP_CLOSE;
}

void TcpCloseProbe::release() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

} // namespace stelo::win32
