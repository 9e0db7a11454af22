// A stand-in for the reader program whose work starts a helper process, as a library might: it
// answers the request "hold <pid file> <MiB> <child|orphan> <answer|wait>" by starting a helper
// that writes its pid to the file and then holds that much memory until it is killed. An orphan
// helper is started through a process that ends at once. The reader then answers, or waits to be
// stopped.

#include "utils/media/media_reader_process.h"

#include <QFile>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Runs in a child of a process with threads: nothing but system calls, no allocation.
[[noreturn]] void hold(const char *pidFile, const char *pidFilePart, std::size_t bytes) {
    char digits[16];
    std::size_t at = sizeof digits;
    for (pid_t pid = ::getpid(); pid > 0; pid /= 10) {
        digits[--at] = static_cast<char>('0' + pid % 10);
    }
    const int file = ::open(pidFilePart, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const auto length = static_cast<ssize_t>(sizeof digits - at);
    if (file < 0 || ::write(file, digits + at, sizeof digits - at) != length || ::close(file) != 0 ||
        ::rename(pidFilePart, pidFile) != 0) {
        ::_exit(1);
    }
    if (bytes > 0) {
        void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            ::_exit(1);
        }
        std::memset(memory, 1, bytes);
    }
    for (;;) {
        ::pause();
    }
}

stelo::MediaReaderRun answer(const QStringList &arguments) {
    if (arguments.size() != 5 || arguments.at(0) != QStringLiteral("hold")) {
        return {false, {}, QStringLiteral("unknown request")};
    }
    const QByteArray pidFile = QFile::encodeName(arguments.at(1));
    const QByteArray pidFilePart = pidFile + ".part";
    const auto bytes = static_cast<std::size_t>(arguments.at(2).toLongLong() << 20);
    const bool orphan = arguments.at(3) == QStringLiteral("orphan");
    const pid_t helper = ::fork();
    if (helper == 0) {
        if (orphan && ::fork() != 0) {
            ::_exit(0);
        }
        hold(pidFile.constData(), pidFilePart.constData(), bytes);
    }
    if (helper < 0) {
        return {false, {}, QStringLiteral("no helper")};
    }
    while (arguments.at(4) == QStringLiteral("wait")) {
        ::pause();
    }
    return {true, QByteArray("started"), {}};
}

} // namespace

int main() {
    stelo::serveMediaReaderRequests(STDIN_FILENO, &answer);
}
