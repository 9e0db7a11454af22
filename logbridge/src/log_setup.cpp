#include "log_setup.h"

#include "win32/user_folders.h"

#include <easylogging++.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace logbridge {
namespace {

// Everything but the file name, which goes in through the configuration interface: a folder name
// with a quote or "##" in it must not change how the rest is parsed.
constexpr const char *kFixedConfiguration =
    "* GLOBAL:\n"
    "   FORMAT               =  \"%datetime %thread %level %msg\"\n"
    "   ENABLED              =  true\n"
    "   TO_FILE              =  true\n"
    "   TO_STANDARD_OUTPUT   =  true\n"
    "   SUBSECOND_PRECISION  =  6\n"
    "   PERFORMANCE_TRACKING =  true\n"
    "   MAX_LOG_FILE_SIZE    =  2097152 ## 2MB - Comment starts with two "
    "hashes (##)\n"
    "   LOG_FLUSH_THRESHOLD  =  100 ## Flush after every 1 logs\n";

std::string logFilePath(const std::string &baseFolder) {
    return baseFolder + "/Torrin/log/logs/torrin.log";
}

// Set when a log file reached its size limit and is opened again, empty.
std::atomic<bool> logFileReopened{false};

// easylogging++ opens its files through std::fstream, which cannot ask for close-on-exec, and
// opens a file again when it rolls over: every descriptor of this process on a file the loggers
// write is marked, so that no program the application starts holds the log open.
void markLogFilesCloseOnExec() {
    std::vector<std::pair<dev_t, ino_t>> files;
    for (const auto &[name, stream] : *ELPP->registeredLoggers()->logStreamsReference()) {
        struct stat status {};
        if (::stat(name.c_str(), &status) == 0) {
            files.emplace_back(status.st_dev, status.st_ino);
        }
    }
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        const int fd = std::atoi(entry->path().filename().c_str());
        struct stat status {};
        if (fd > STDERR_FILENO && ::fstat(fd, &status) == 0 &&
            std::find(files.begin(), files.end(), std::pair(status.st_dev, status.st_ino)) != files.end()) {
            ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
        }
    }
}

} // namespace

std::string logBaseFolder() {
    return stelo::win32::documentsFolder();
}

std::string builtInConfigurationText(const std::string &baseFolder) {
    return std::string(kFixedConfiguration) + "   FILENAME             =  \"" + logFilePath(baseFolder) +
           "\"\n";
}

void configureNativeLogging() {
    const std::string base = logBaseFolder();
    std::printf("User: %s\n", base.c_str());

    el::Configurations configuration;
    const std::string customPath = base + "/Torrin/log/log.conf";
    if (::access(customPath.c_str(), R_OK) == 0) {
        std::printf("custom config: %s\n", customPath.c_str());
        configuration.parseFromFile(customPath);
    } else {
        std::printf("config: %s\n", builtInConfigurationText(base).c_str());
        configuration.parseFromText(kFixedConfiguration);
        configuration.setGlobally(el::ConfigurationType::Filename, logFilePath(base));
    }
    std::fflush(stdout);
    el::Loggers::reconfigureLogger("default", configuration);
    el::Loggers::reconfigureAllLoggers(configuration);
    el::Helpers::installPreRollOutCallback([](const char *, std::size_t) { logFileReopened = true; });
    markLogFilesCloseOnExec();
}

void markReopenedLogFilesCloseOnExec() {
    if (logFileReopened.exchange(false)) {
        markLogFilesCloseOnExec();
    }
}

} // namespace logbridge
