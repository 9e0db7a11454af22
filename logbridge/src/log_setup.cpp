#include "log_setup.h"

#include "win32/user_folders.h"

#include <easylogging++.h>

#include <cstdio>
#include <fstream>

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
    if (std::ifstream(customPath).is_open()) {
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
}

} // namespace logbridge
