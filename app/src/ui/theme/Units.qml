pragma Singleton
import QtQml

// The screen-size adaptation in force: one design unit is `scale` logical pixels. The shell on
// screen (full, lite or player) binds its adapter's scale here. `dp` reads `scale` inside the
// binding that calls it, so every size written as `Units.dp(n)` follows a change of the scale.
QtObject {
    property real scale: 1

    // A length in design units as logical pixels.
    function dp(units: real): real {
        return units * scale;
    }
}
