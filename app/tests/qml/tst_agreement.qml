import QtQuick
import QtTest
import Stelo

Rectangle {
    id: root
    width: 960
    height: 600
    color: "#303030"

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "#303030"
        Text { anchors.centerIn: parent; text: "behind"; color: "white"; font.pixelSize: 80 }
    }

    Component {
        id: agreementComponent
        AgreementDialog {
            Component.onCompleted: dialog.blurSource = backdrop
        }
    }

    SteloTestCase {
        id: testCase
        name: "Agreement"

        SignalSpy { id: acceptedSpy; target: Agreement; signalName: "acceptedChanged" }

        function prepare() {
            Units.scale = 0.6;
            TestSupport.setProduct("stelo");
            TestSupport.resetAgreement();
            TestSupport.setStoredBool("_agreement_accepted", false);
            acceptedSpy.clear();
        }

        function cleanup() {
            TestSupport.loadLocale("en_US");
            Units.scale = 1;
            TestSupport.setProduct("stelo");
        }

        function test_firstRunNeedsBothTicksThenStoresTheAcceptance() {
            const agreement = createTemporaryObject(agreementComponent, root);
            agreement.showIfNeeded();
            verify(!agreement.dialog.showing);
            tryVerify(() => agreement.dialog.opened && agreement.dialog.contentItem !== null, framesWaitMs);
            const panel = agreement.dialog.contentItem;
            const enter = findChild(panel, "enterButton");
            const userRow = findChild(panel, "userAgreementRow");
            const privacyRow = findChild(panel, "privacyRow");
            tryVerify(() => enter.width > 0 && findChild(panel, "agreementLogo").status === Image.Ready);
            compare(panel.width, 540);
            waitForAnimations(200);
            verify(TestSupport.grab(root, "agreement_before"));
            let corner = enter.mapToItem(root, 6, enter.height / 2);
            // White at 10 % over the dark panel: no brand colour yet.
            verify(TestSupport.pixel(corner.x, corner.y).b < 0.5, "disabled button");

            mouseClick(enter);
            verify(!Agreement.accepted);
            mouseClick(userRow, 5, userRow.height / 2);
            verify(panel.userAgreementChecked);
            mouseClick(enter);
            verify(!Agreement.accepted);
            mouseClick(userRow, 5, userRow.height / 2);
            verify(!panel.userAgreementChecked);

            // The link opens the page and leaves the tick.
            const link = findChild(userRow, "link");
            mouseClick(link);
            tryVerify(() => TestSupport.openedAddresses().length === 1, 5000);
            compare(TestSupport.openedAddresses()[0], F.userAgreementUrl);
            verify(!panel.userAgreementChecked);

            mouseClick(userRow, 5, userRow.height / 2);
            mouseClick(privacyRow, 5, privacyRow.height / 2);
            verify(panel.bothChecked);
            drawFrame(panel);
            waitForAnimations(100);
            verify(TestSupport.grab(root, "agreement_after"));
            corner = enter.mapToItem(root, 6, enter.height / 2);
            // Taps send no pointer moves, so the button may still count as hovered.
            comparePixel(corner.x, corner.y, MouseStateColorExt.getColor(enter.mouseState, XColors.primary), "enabled button");
            const tick = findChild(privacyRow, "tickBox").mapToItem(root, 3, 3);
            comparePixel(tick.x, tick.y, XColors.primary, "tick");

            mouseClick(root, 10, 10);
            verify(agreement.dialog.showing);
            mouseClick(enter);
            verify(Agreement.accepted);
            compare(acceptedSpy.count, 1);
            verify(!agreement.dialog.showing);
            tryVerify(() => TestSupport.fileBool("_agreement_accepted"), 5000);
        }

        function test_consentSentence_data() {
            return [
                { tag: "de", locale: "de_DE" },
                { tag: "ja", locale: "ja_JP" },
                { tag: "ko", locale: "ko_KR" },
                { tag: "en", locale: "en_US" },
            ];
        }

        // The link stands where the language puts the document's name, the sentence reads whole
        // on screen, and the text after the link is drawn after it.
        function test_consentSentence(data) {
            TestSupport.loadLocale(data.locale);
            const agreement = createTemporaryObject(agreementComponent, root);
            agreement.showIfNeeded();
            tryVerify(() => agreement.dialog.opened && agreement.dialog.contentItem !== null, framesWaitMs);
            const panel = agreement.dialog.contentItem;
            drawFrame(panel);
            waitForAnimations(200);
            verify(TestSupport.grab(root, "agreement_sentence_" + data.tag));
            const rows = [["userAgreementRow", "str_agree_read_user_agreement"],
                          ["privacyRow", "str_agree_read_privacy_policy"]];
            for (const [rowName, key] of rows) {
                const row = findChild(panel, rowName);
                const lead = findChild(row, "lead");
                const link = findChild(row, "link");
                const tail = findChild(row, "tail");
                const expected = TestSupport.catalogText(data.tag, key).replace("{document}", link.text);
                compare(lead.text + link.text + tail.text, expected, rowName);
                compare(row.Accessible.name, expected, rowName);
                verify(link.text.length > 2 && expected.indexOf(link.text) >= 0);
                if (tail.text.length > 0)
                    verify(row.mapFromItem(tail, 0, 0).x >= row.mapFromItem(link, link.width, 0).x, "tail after link");
                if (lead.text.length > 0)
                    verify(row.mapFromItem(link, 0, 0).x >= row.mapFromItem(lead, lead.width, 0).x, "link after lead");
                // Inside the panel, and the white text on either side of the link is drawn where it
                // is laid out.
                const rowLeft = row.mapToItem(root, 0, 0);
                verify(rowLeft.x >= panel.mapToItem(root, 0, 0).x);
                verify(rowLeft.x + row.width <= panel.mapToItem(root, panel.width, 0).x);
                for (const part of [lead, tail]) {
                    if (part.text.trim().length === 0)
                        continue;
                    const at = part.mapToItem(root, 0, 0);
                    verify(TestSupport.lightPixels(at.x, at.y, part.width, part.height) > 0,
                           rowName + " " + part.objectName + " drawn");
                }
            }
        }

        function test_storedAcceptanceSkipsTheDialog() {
            TestSupport.setStoredBool("_agreement_accepted", true);
            const agreement = createTemporaryObject(agreementComponent, root);
            agreement.showIfNeeded();
            verify(Agreement.accepted);
            compare(acceptedSpy.count, 1);
            waitForAnimations(100);
            verify(!agreement.dialog.showing);
        }

        function test_liteEditionNeverShowsIt() {
            TestSupport.setProduct("steloLite");
            const agreement = createTemporaryObject(agreementComponent, root);
            agreement.showIfNeeded();
            waitForAnimations(100);
            verify(!agreement.dialog.showing);
        }
    }
}
