import QtQuick
import QtTest
import Stelo

// Every QML test runs in the shown window at a scale of one pixel per unit and fails on any
// warning printed while it ran.
TestCase {
    when: windowShown

    Component {
        id: clockComponent
        AnimationClock {}
    }

    // A clock of animation time for the running test (see AnimationClock).
    function startAnimationClock() {
        return createTemporaryObject(clockComponent, this);
    }

    // Lets the scene's animations run ms further, however slowly the frames come: a picture
    // taken afterwards shows every transition of that length at its end.
    function waitForAnimations(ms) {
        const clock = startAnimationClock();
        tryVerify(() => clock.now >= ms, 60000);
        clock.destroy();
    }

    function init() {
        Units.scale = 1;
        TestSupport.takeWarnings();
    }

    function cleanup() {
        compare(TestSupport.takeWarnings(), []);
    }

    // The texts of the toasts shown in the test's window, oldest first.
    function toastTexts() {
        const column = findChild(Window.window.contentItem, "toastColumn");
        const texts = [];
        if (column !== null) {
            for (let i = 0; i < column.children.length; ++i)
                texts.push(column.children[i].text);
        }
        return texts;
    }

    function rgba(color) {
        return [Math.round(color.r * 255), Math.round(color.g * 255), Math.round(color.b * 255), Math.round(color.a * 255)];
    }

    function comparePixel(x, y, expected, what) {
        const got = rgba(TestSupport.pixel(x, y));
        const want = rgba(Qt.color(expected));
        for (let i = 0; i < 4; ++i)
            verify(Math.abs(got[i] - want[i]) <= 2, what + ": pixel " + got + " expected " + want);
    }
}
