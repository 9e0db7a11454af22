#pragma once

// Handing URIs and documents to the desktop opener, and starting programs. Everything goes as
// an argument vector straight to the program: nothing is ever read by a shell, so a target or a
// parameter from outside data (launcher ids, downloaded addresses) cannot become a command.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stelo::win32 {

// How long "wine start" may take to hand a launcher address over: it may first have to bring up
// the prefix's Wine server. A launch is under way that long after it began.
inline constexpr std::chrono::seconds kWineStartLimit{60};

// How long a launched game may take to start once its launcher has it (a Steam launch that first
// updates the game or compiles its shaders): the game monitor waits that long for it.
inline constexpr std::chrono::seconds kGameStartLimit{500};

// The program named by STELO_OPENER when set and not empty, else "xdg-open".
std::string openerProgram();

// Whether STELO_OPENER names an opener: tests and the demo send every launch to it.
bool openerOverridden();

// The Wine loader that runs the prefix's Windows programs: STELO_WINE when set and not empty,
// else "wine" found on PATH; nothing when there is none.
std::optional<std::string> wineProgram();

// Extra environment entries, "NAME=value", that replace inherited ones of the same name.
using EnvOverrides = std::vector<std::string>;

// Runs the opener with target as its one argument and waits for it: true when it started and
// exited with status 0 within limit. An opener still running at the limit is left to finish
// (it may be the program it opened) and reaped in the background.
bool openWithOpener(const std::string &target, std::chrono::milliseconds limit);

// Runs argv and waits for it as openWithOpener does.
bool runAndWait(const std::vector<std::string> &argv, const EnvOverrides &env,
                std::chrono::milliseconds limit);

// Starts argv[0] (a path, or a name looked up in PATH) with the arguments, in workingDir when
// it is not empty, without waiting for it; true when the program started.
bool startDetached(const std::vector<std::string> &argv, const std::string &workingDir,
                   const EnvOverrides &env = {});

// Splits a Windows command-line parameter text into arguments by the rules of the Windows
// C runtime: blanks separate, double quotes group, backslashes escape a quote.
std::vector<std::string> splitCommandLine(std::string_view params);

} // namespace stelo::win32
