#pragma once

namespace stelo {

// Readies the video player binding. libmpv itself is loaded by the first player, not here: it
// brings a few hundred libraries that would otherwise weigh on every start, and a missing one is
// reported by the player that needs it.
void initPlayerBinding();
// Whether initPlayerBinding has run in this process.
bool isPlayerBindingInitialized();

} // namespace stelo
