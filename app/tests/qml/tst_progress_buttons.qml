import QtQuick
import QtTest
import Stelo

Rectangle {
    id: root
    width: 960
    height: 600
    color: "black"

    Component {
        id: progressComponent
        ProgressButton {
            x: 40
            y: 40
            width: 200
            height: 48
            text: "Continue"
        }
    }

    Component {
        id: smoothComponent
        SmoothProgressButton {
            x: 40
            y: 140
            width: 200
            height: 48
        }
    }

    SteloTestCase {
        id: testCase
        name: "ProgressButtons"

        function test_halfProgressFillsTheLeftHalfWithTheBrandColour() {
            const button = createTemporaryObject(progressComponent, root, { progress: 0.5 });
            drawFrame(button);
            verify(TestSupport.grab(button, "progress_button_half"));
            // Sampled on the top band, clear of the label.
            comparePixel(40 + 50, 42, XColors.primary, "a quarter in");
            comparePixel(40 + 150, 42, "white", "three quarters in");
        }

        function test_fullAndEmptyFaces() {
            const full = createTemporaryObject(progressComponent, root, { progress: 1 });
            drawFrame(full);
            verify(TestSupport.grab(full, "progress_button_full"));
            comparePixel(40 + 197, 62, XColors.primary, "right end of a full face");
            full.progress = 0;
            drawFrame(full);
            verify(TestSupport.grab(full, "progress_button_empty"));
            comparePixel(40 + 3, 62, "white", "left end of an empty face");
        }

        function test_clickRunsTheActionOnlyWhenGiven() {
            let clicks = 0;
            const button = createTemporaryObject(progressComponent, root, { progress: 0.3 });
            mouseClick(button, 100, 24);
            compare(clicks, 0);
            button.clickAction = () => clicks++;
            mouseClick(button, 100, 24);
            compare(clicks, 1);
            mouseMove(root, 900, 500);
        }

        function test_smoothButtonEasesOutToTheNewProgress() {
            const button = createTemporaryObject(smoothComponent, root, { progress: 0.2 });
            const face = findChild(button, "smoothFace");
            compare(face.text, "20%");
            compare(button.shown, 0.2);

            const window = button.Window.window;
            const shownAt = [];
            const sample = () => shownAt.push(button.shown);
            window.afterAnimating.connect(sample);
            button.progress = 0.6;
            verify(button.animating);
            tryVerify(() => !button.animating, framesWaitMs);
            window.afterAnimating.disconnect(sample);
            // Ease-out: the first half of the frames that moved the bar cover well over half the
            // way. Counted in frames: the test program's animation clock advances one fixed step a
            // frame, whatever the wall clock did meanwhile.
            const moving = shownAt.filter((value, i) => value !== (i === 0 ? 0.2 : shownAt[i - 1]));
            verify(moving.length >= 4, "moved in " + moving.length + " frames");
            const halfway = moving[Math.floor(moving.length / 2) - 1];
            verify(halfway > 0.44, "shown " + halfway + " after half of " + moving.length + " frames");
            compare(button.shown, 0.6);
            compare(face.text, "60%");
        }

        function test_sameProgressStartsNothingAndNewTargetsContinue() {
            const button = createTemporaryObject(smoothComponent, root, { progress: 0.2, text: "Continue" });
            button.progress = 0.2;
            verify(!button.animating);
            button.progress = 0.8;
            tryVerify(() => button.shown > 0.2, framesWaitMs);
            const mid = button.shown;
            verify(mid < 0.8);
            button.progress = 0.4;
            verify(Math.abs(button.shown - mid) < 0.05, "continues from " + mid + ", shows " + button.shown);
            tryCompare(button, "shown", 0.4, framesWaitMs);
            compare(findChild(button, "smoothFace").text, "Continue");
        }
    }
}
