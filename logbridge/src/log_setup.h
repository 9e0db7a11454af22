#pragma once

// Native logging set-up done once at registration: the log configuration comes from
// Documents/Torrin/log/log.conf when the user supplied one, else from the built-in configuration,
// which writes Documents/Torrin/log/logs/torrin.log.

#include <string>

namespace logbridge {

// The folder the log files live under: the user's Documents folder, as UTF-8.
std::string logBaseFolder();

// The built-in configuration as it is printed, its last line naming the log file.
std::string builtInConfigurationText(const std::string &baseFolder);

// Prints what it does to the standard output and reconfigures every logger of the library. The log
// files are kept from the programs the application starts (close-on-exec).
void configureNativeLogging();

// A log file rolled over at its size limit is open anew: called after each record, marks it
// close-on-exec again.
void markReopenedLogFilesCloseOnExec();

} // namespace logbridge
