// The reader program: probes or draws one video for the application, which runs it as a child
// process under a time and memory limit (utils/media/media_reader_process.h).

#include "utils/media/media_reader.h"

#include <QFile>

#include <csignal>

#include <sys/prctl.h>

int main(int argc, char *argv[]) {
    // A reader caught in a damaged file must not outlive an application that ended without
    // stopping it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        arguments << QFile::decodeName(argv[index]);
    }
    return stelo::runMediaReaderCommand(arguments);
}
