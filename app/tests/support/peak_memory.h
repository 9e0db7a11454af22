#pragma once

// The growth of the process's peak resident memory over a piece of work: the peak is set back
// to what is resident now (Linux's clear_refs), and read again after the work.
// AddressSanitizer keeps freed blocks in quarantine, so under it the resident peak shows what
// was ever allocated rather than what was held at once; measures() is false there.

#include <QFile>
#include <QtGlobal>

namespace stelo::test {

class PeakMemory {
public:
    PeakMemory() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
        m_start = statusKiB("VmHWM:");
    }

    static constexpr bool measures() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }

    // How far the peak rose since the start, in KiB.
    qint64 growthKiB() const {
        return statusKiB("VmHWM:") - m_start;
    }

private:
    static qint64 statusKiB(const char *key) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(key)) {
                return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
            }
        }
        return 0;
    }

    qint64 m_start = 0;
};

} // namespace stelo::test
