import QtQuick
import QtTest
import Stelo

// Every QML test runs in the shown window at a scale of one pixel per unit and fails on any
// warning printed while it runs; a test that expects one declares it with ignoreWarning().
TestCase {
    when: windowShown

    // The longest a test waits for what drawn frames bring (a transition's end, a popup opened or
    // gone): animations advance one fixed step a frame, and a loaded machine draws frames slowly.
    // A bound, never a measure.
    readonly property int framesWaitMs: 60000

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
        tryVerify(() => clock.now >= ms, framesWaitMs);
        clock.destroy();
    }

    // Draws a frame of the item's window and waits until it is shown: waitForRendering alone waits
    // for a frame that a scene without changes never draws, and its time-out is silent.
    function drawFrame(item) {
        item.Window.window.update();
        verify(waitForRendering(item, framesWaitMs), "a frame drawn");
    }

    // Qt Test forgets the pattern after each test, so it is set again before each one. A file's
    // own set-up before each test goes in prepare(): a file that replaced init() would lose it.
    function init() {
        failOnWarning(/.?/);
        Units.scale = 1;
        prepare();
    }

    function prepare() {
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
