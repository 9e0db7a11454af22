/*
 * Sums the resident memory of a process and of every process below it. treeResidentBytes keeps a
 * stack of pids: for each pid it adds the resident page count from statm times the page size, then
 * pushes the pids listed in the children file of each of that process's threads. Reads are
 * size-capped, and an unreadable or vanished entry counts as zero bytes or no children, so a
 * process that ends during the walk only lowers the total.
 */
#include "win32/process_tree.h"

#include "win32/regular_file.h"

#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stelo::win32 {
namespace {

// Some 8,000 children; a pid and its blank take at most 8 characters.
constexpr std::uint64_t kMaxChildrenListBytes = 64 * 1024;

std::string procPath(pid_t pid) {
    return "/proc/" + std::to_string(pid);
}

// The numbers of a text separated by blanks.
std::vector<std::uint64_t> numbersIn(std::string_view text) {
    std::vector<std::uint64_t> numbers;
    const char *at = text.data();
    const char *const end = text.data() + text.size();
    while (at < end) {
        std::uint64_t number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error == std::errc()) {
            numbers.push_back(number);
        }
        // When from_chars parses nothing, the cursor moves on one character, so blanks, newlines
        // and stray characters are skipped and the loop always ends. "12 34\n" gives 12 and 34.
        at = next == at ? at + 1 : next;
    }
    return numbers;
}

// A child is listed under the thread that started it.
void addChildrenOf(pid_t pid, std::vector<pid_t> &pending) {
    const std::string tasks = procPath(pid) + "/task";
    // closedir runs when the pointer leaves scope, on every return path.
    const std::unique_ptr<DIR, int (*)(DIR *)> folder(::opendir(tasks.c_str()), &::closedir);
    if (!folder) {
        return;
    }
    while (const dirent *task = ::readdir(folder.get())) {
        // Skips "." and ".."; thread ids never begin with a dot.
        if (task->d_name[0] == '.') {
            continue;
        }
        // A thread that ended meanwhile has no readable file, which adds no children.
        const auto children = readFileHead(tasks + '/' + task->d_name + "/children", kMaxChildrenListBytes);
        for (const std::uint64_t child : children ? numbersIn(*children) : std::vector<std::uint64_t>{}) {
            pending.push_back(static_cast<pid_t>(child));
        }
    }
}

} // namespace

// The second field of statm counts the resident pages.
std::uint64_t residentBytes(pid_t pid) {
    const auto statm = readFileHead(procPath(pid) + "/statm", 4096);
    const std::vector<std::uint64_t> fields = statm ? numbersIn(*statm) : std::vector<std::uint64_t>{};
    // Statm "2500 300 …" with 4096-byte pages gives 300 × 4096 = 1228800. Fewer than two fields
    // gives 0.
    return fields.size() > 1 ? fields[1] * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

std::uint64_t treeResidentBytes(pid_t root) {
    std::uint64_t total = 0;
    std::vector<pid_t> pending{root};
    // Uses an explicit stack, so a deep tree does not deepen the call stack.
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        total += residentBytes(pid);
        addChildrenOf(pid, pending);
    }
    return total;
}

} // namespace stelo::win32
