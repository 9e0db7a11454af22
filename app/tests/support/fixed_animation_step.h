#pragma once

// Animations in a test program advance one fixed step for each frame drawn, however long the frame
// took: what a test sees of an animation depends on the frames, not on the machine's load, and a
// time-out only bounds how long the test waits for them. Qt Quick reads the setting when it makes
// its render loop, so it is set before the first window exists.

#include <QtGlobal>

namespace stelo::test {

inline void useFixedAnimationStep() {
    qputenv("QSG_FIXED_ANIMATION_STEP", "1");
}

} // namespace stelo::test
