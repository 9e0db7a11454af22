// The reader program: probes and draws videos for the application, which asks it over the socket
// at its standard input and output, one file after another, under a time and memory limit
// (utils/media/media_reader_process.h).

#include "utils/media/media_reader.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Keeps the socket away from the libraries: whatever they read or print goes to /dev/null.
int takeChannel() {
    const int channel = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(nothing, STDOUT_FILENO);
    ::close(nothing);
    return channel;
}

} // namespace

int main() {
    const int channel = takeChannel();
    if (channel < 0) {
        return 1;
    }
    stelo::serveMediaReaderRequests(channel, &stelo::answerMediaReaderRequest);
}
