#pragma once

namespace stelo {

// Makes sure the video player library can be used; throws std::runtime_error when it cannot.
void initPlayerBinding();
// Whether initPlayerBinding has succeeded in this process.
bool isPlayerBindingInitialized();

} // namespace stelo
