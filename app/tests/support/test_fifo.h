#pragma once

// A FIFO where a reader expects a file, for readers that must not wait on one. When it goes, its
// write end is opened once: a reader stuck in a blocking open (the fault such a test looks for)
// is let go, so that the test program still ends.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelo::test {

class TestFifo {
public:
    explicit TestFifo(const QString &path)
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    }
    TestFifo(const TestFifo &) = delete;
    TestFifo &operator=(const TestFifo &) = delete;
    ~TestFifo() { release(); }

    bool made() const { return m_made; }

    // Lets a reader that waits in its open go on (it then reads an empty file).
    void release() const {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }

private:
    QByteArray m_path;
    bool m_made = false;
};

} // namespace stelo::test
