import QtQuick

// Time as the scene's animations see it. The test main fixes the animation step, so `now` is
// the frames drawn times that step, whatever the machine's load: a test measures animated
// delays (a toast's life, a fade) against it rather than against the wall clock.
Item {
    property real now: 0

    NumberAnimation on now {
        from: 0
        to: 1e9
        duration: 1e9
    }
}
