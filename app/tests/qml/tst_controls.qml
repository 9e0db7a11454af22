import QtQuick
import QtTest
import Stelo

Rectangle {
    id: root
    width: 960
    height: 600
    color: "black"

    Component {
        id: buttonComponent
        BaseButton {
            x: 40
            y: 40
            width: 200
            height: 60
            bgColor: "#1A7AFF"
            text: "Confirm"
        }
    }

    Component {
        id: detectorComponent
        MouseGestureDetector {
            x: 300
            y: 40
            width: 80
            height: 80
            Rectangle { width: 80; height: 80; color: "transparent" }
        }
    }

    Component {
        id: marqueeComponent
        MaybeMarqueeText {
            x: 40
            y: 200
            text: "A label that is long enough"
            textStyle: XFonts.t(20, "white")
            scroll: true
        }
    }

    Component {
        id: galleryComponent
        Column {
            x: 40
            y: 300
            spacing: 16
            BaseButton { objectName: "galleryButton"; text: "Enter 3D World"; width: 260; height: 58 }
            BaseButton { text: "Cancel"; width: 260; height: 58; bgColor: "#1AFFFFFF"; textColor: "white" }
            HighLightTips { objectName: "galleryTips"; text: "NEW"; marker: true; backgroundColor: "#E63812"; textColor: "white" }
            MaybeMarqueeText { width: 120; text: "A label much too long for its place"; textStyle: XTheme.fontSubInfo() }
        }
    }

    SteloTestCase {
        id: testCase
        name: "Controls"

        SignalSpy {
            id: tapSpy
            signalName: "tap"
        }

        function test_buttonColoursFollowHoverAndPress() {
            const button = createTemporaryObject(buttonComponent, root);
            tapSpy.target = button;
            tapSpy.clear();
            drawFrame(button);
            verify(TestSupport.grab(button, "button_normal"));
            comparePixel(45, 45, "#1A7AFF", "normal");

            mouseMove(button, 100, 30);
            tryCompare(button, "mouseState", MouseState.Hover);
            drawFrame(button);
            verify(TestSupport.grab(button, "button_hover"));
            comparePixel(45, 45, "#3087FF", "hover");

            mousePress(button, 100, 30);
            tryCompare(button, "mouseState", MouseState.Tap);
            drawFrame(button);
            verify(TestSupport.grab(button, "button_pressed"));
            comparePixel(45, 45, "#4794FF", "pressed");

            mouseRelease(button, 100, 30);
            compare(tapSpy.count, 1);
            compare(button.mouseState, MouseState.Hover);
            mouseMove(root, 900, 500);
            tryCompare(button, "mouseState", MouseState.Normal);
        }

        function test_detectorWithoutTapsOnlyHovers() {
            const detector = createTemporaryObject(detectorComponent, root, { highlight: true });
            const spy = createTemporaryObject(signalSpy, testCase, { target: detector, signalName: "secondaryTapped" });
            mouseMove(detector, 40, 40);
            tryCompare(detector, "mouseState", MouseState.Hover);
            drawFrame(detector);
            verify(TestSupport.grab(detector, "detector_hover"));
            // White at alpha 25 over black.
            comparePixel(340, 80, Qt.rgba(25 / 255, 25 / 255, 25 / 255, 1), "highlight");
            mousePress(detector, 40, 40);
            compare(detector.mouseState, MouseState.Hover);
            mouseRelease(detector, 40, 40);
            mouseClick(detector, 40, 40, Qt.RightButton);
            compare(spy.count, 0);

            detector.tapEnabled = true;
            mouseClick(detector, 40, 40, Qt.RightButton);
            compare(spy.count, 1);
            mouseMove(root, 900, 500);
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }

        function test_marqueeScrollsOnlyWhenTheTextNeedsMoreThanWidthLessTwelve() {
            const text = createTemporaryObject(marqueeComponent, root);
            const natural = MarqueeMeasure.textWidth(text.text, text.resolvedFont);
            text.width = natural + 12;
            verify(!text.scrolling);
            verify(findChild(text, "plainText") !== null);
            text.width = natural + 11;
            verify(text.scrolling);
            tryVerify(() => findChild(text, "marquee") !== null);
            const row = findChild(text, "marqueeRow");
            // It starts after 500 ms and moves left.
            tryVerify(() => row.x < -5, framesWaitMs);
            text.scroll = false;
            verify(!text.scrolling);
            tryVerify(() => findChild(text, "plainText") !== null);
            compare(text.implicitWidth, natural + 12);
        }

        // A toast lives on animations: its three seconds are counted in animation time, which the
        // clock beside it reads, so the check holds however slowly the frames come.
        function test_twoToastsEachCloseAfterTheirOwnThreeSeconds() {
            const clock = startAnimationClock();
            tryVerify(() => clock.now > 0);
            ToastHelper.simpleShow(root, "first toast", XTheme.fontSubInfo("white"));
            const firstShown = clock.now;
            const column = findChild(root.Window.window.contentItem, "toastColumn");
            verify(column !== null);
            compare(column.children.length, 1);
            const closings = [];
            const onChildren = () => {
                const left = [];
                for (let i = 0; i < column.children.length; ++i)
                    left.push(column.children[i].text);
                closings.push({ at: clock.now, left: left });
            };
            column.childrenChanged.connect(onChildren);

            tryVerify(() => clock.now >= firstShown + 1000, framesWaitMs);
            ToastHelper.simpleShow(root, "second toast", XTheme.fontSubInfo("white"));
            const secondShown = clock.now;
            compare(column.children.length, 2, "the first toast is still there a second later");
            drawFrame(root);
            verify(TestSupport.grab(root, "toasts"));
            verify(column.children[0].visible && column.children[1].visible);
            tryVerify(() => column.children.length === 0, framesWaitMs);
            column.childrenChanged.disconnect(onChildren);

            const gone = closings.filter(change => change.left.length < 2 && change.at > secondShown);
            compare(gone.length, 2, JSON.stringify(closings));
            compare(gone[0].left, ["second toast"]);
            verify(gone[0].at >= firstShown + 3000, "the first toast stays its three seconds: " + JSON.stringify(closings));
            verify(gone[0].at < secondShown + 3000, "the first toast goes on its own time: " + JSON.stringify(closings));
            compare(gone[1].left, []);
            verify(gone[1].at >= secondShown + 3000, "the second toast stays its three seconds: " + JSON.stringify(closings));
            verify(gone[1].at < secondShown + 3000 + 1000, "the second toast goes after its fade: " + JSON.stringify(closings));
        }

        function test_gallery() {
            const gallery = createTemporaryObject(galleryComponent, root);
            drawFrame(gallery);
            const tips = findChild(gallery, "galleryTips");
            tryVerify(() => tips.width > 0);
            waitForAnimations(100);
            verify(TestSupport.grab(gallery, "controls_gallery"));
            const button = findChild(gallery, "galleryButton");
            const corner = button.mapToItem(root, 6, 29);
            comparePixel(corner.x, corner.y, XColors.primary, "button");
            const chip = tips.mapToItem(root, tips.width - 3, tips.height - 3);
            comparePixel(chip.x, chip.y, "#E63812", "chip");
            verify(TestSupport.lightPixels(button.mapToItem(root, 0, 0).x, button.mapToItem(root, 0, 0).y, 260, 58) > 20);
        }
    }
}
