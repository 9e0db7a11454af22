#pragma once

namespace stelo {

// Two values returned or collected together, set when the pair is made.
template <typename A, typename B> struct Pair {
    A first;
    B second;
};

} // namespace stelo
