// A stand-in for the reader program whose work starts a helper process, as a library might: it
// answers the request "hold <pid file> <MiB> <child|orphan> <answer|wait>" by starting a helper
// that writes its pid to the file and then holds that much memory until it is killed. An orphan
// helper is started through a process that ends at once. The reader then answers, or waits to be
// stopped.

#include "utils/media/media_reader_process.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void hold(const QString &pidFile, qint64 mebibytes) {
    QSaveFile file(pidFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(::getpid())) < 0 ||
        !file.commit()) {
        ::_exit(1);
    }
    const auto bytes = static_cast<std::size_t>(mebibytes << 20);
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
    const pid_t helper = ::fork();
    if (helper == 0) {
        if (arguments.at(3) == QStringLiteral("orphan") && ::fork() != 0) {
            ::_exit(0);
        }
        hold(arguments.at(1), arguments.at(2).toLongLong());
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
