#pragma once

// The process environment, readable and writable from any thread as Win32's environment calls
// are. The C library keeps the variables in one array that it moves to a larger block, freeing
// the old one, whenever a variable is added, and getenv and walks of environ take no lock: a
// thread reading while another adds a variable reads freed memory. So every read here and every
// change of the environment made while other threads run goes through one lock.

#include <mutex>
#include <optional>
#include <string>

namespace stelo::win32 {

// Holds off the reads and changes below (and other holders) while it lives: for a change made
// through another library's own setter, and for a step that reads the environment inside the C
// library, such as starting a program looked up in PATH.
[[nodiscard]] std::unique_lock<std::mutex> lockEnvironment();

// The value of an environment variable, or nothing when unset.
std::optional<std::string> envValue(const char *name);

// Sets the variable, or removes it when value is nothing.
void setEnvValue(const char *name, const std::optional<std::string> &value);

} // namespace stelo::win32
