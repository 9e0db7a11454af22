#include "utils/async/main_isolate.h"

#include <thread>

namespace stelo {
namespace {

// Static initialisation runs on the thread the process starts on, before main.
const std::thread::id mainThreadId = std::this_thread::get_id();

} // namespace

bool isMainIsolate() {
    thread_local const bool isMain = std::this_thread::get_id() == mainThreadId;
    return isMain;
}

} // namespace stelo
