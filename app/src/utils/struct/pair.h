#pragma once

namespace stelo {

// Two values that travel together, set when the pair is made.
template <typename First, typename Second> struct Pair {
    First first;
    Second second;
};

} // namespace stelo
