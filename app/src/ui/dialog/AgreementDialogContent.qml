import QtQuick
import Stelo

// The first-run dialog's panel: the logo, the welcome line, the two statements to tick and the
// enter button, which accepts only when both are ticked. The ticks are not kept.
BlurredPanel {
    id: content

    property bool userAgreementChecked: false
    property bool privacyChecked: false
    readonly property bool bothChecked: userAgreementChecked && privacyChecked

    signal accept

    objectName: "agreementPanel"
    width: Units.dp(900)
    height: column.implicitHeight

    Column {
        id: column
        width: parent.width

        Item { width: 1; height: Units.dp(48) }

        Image {
            objectName: "agreementLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(120)
            height: Units.dp(120)
            sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: F.logoSource()
        }

        Item { width: 1; height: Units.dp(32) }

        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: XFonts.t30("white", 500)
            text: S.str_welcome_use.arg(F.productName)
        }

        Item { width: 1; height: Units.dp(40) }

        AgreementCheckboxRow {
            objectName: "userAgreementRow"
            anchors.horizontalCenter: parent.horizontalCenter
            checked: content.userAgreementChecked
            leadText: Agreement.userAgreementSentence[0]
            linkText: "《" + S.str_user_agreement + "》"
            tailText: Agreement.userAgreementSentence[1]
            linkUrl: F.userAgreementUrl
            onToggled: content.userAgreementChecked = !content.userAgreementChecked
        }

        Item { width: 1; height: Units.dp(16) }

        AgreementCheckboxRow {
            objectName: "privacyRow"
            anchors.horizontalCenter: parent.horizontalCenter
            checked: content.privacyChecked
            leadText: Agreement.privacySentence[0]
            linkText: "《" + S.str_privacy_policy + "》"
            tailText: Agreement.privacySentence[1]
            linkUrl: F.privacyUrl
            onToggled: content.privacyChecked = !content.privacyChecked
        }

        Item { width: 1; height: Units.dp(40) }

        BaseButton {
            objectName: "enterButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(260)
            height: Units.dp(58)
            text: S.str_enter_3d_world
            bgColor: content.bothChecked ? XColors.primary : "#1AFFFFFF"
            textColor: content.bothChecked ? XColors.onPrimary : "#66FFFFFF"
            onTap: {
                if (content.bothChecked)
                    content.accept();
            }
        }

        Item { width: 1; height: Units.dp(48) }
    }
}
