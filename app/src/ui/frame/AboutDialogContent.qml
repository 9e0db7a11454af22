import QtQuick
import Stelo

// The about dialog: logo, product title, version, the two legal pages and the legal notice.
BlurredPanel {
    id: about

    required property BaseDialog dialog
    // The free height, shared by the spaces in the proportions 1, 2, 2, 2, 2, 4.
    readonly property real share: Math.max(0, height - header.height - logo.height - title.height - version.height - links.height - notice.height) / 13

    objectName: "aboutPanel"
    width: Units.dp(900)
    height: Units.dp(513)
    blurSource: dialog.blurSource

    function linkColor(state) {
        return MouseStateColorExt.getColor(state, XColors.primary, 0.3);
    }

    Column {
        width: parent.width

        Item {
            id: header
            width: parent.width
            height: Units.dp(48) + 2 * Units.dp(16)

            FrameIconButton {
                objectName: "aboutClose"
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(16)
                anchors.verticalCenter: parent.verticalCenter
                path: "images/ic_close.svg"
                name: "close"
                onTapped: about.dialog.dismiss()
            }
        }
        Item { width: 1; height: about.share }
        Image {
            id: logo
            objectName: "aboutLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(120)
            height: Units.dp(120)
            sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: F.logoSource()
        }
        Item { width: 1; height: 2 * about.share }
        StyledText {
            id: title
            objectName: "aboutTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: XFonts.t30("white", 500)
            text: F.productName
        }
        Item { width: 1; height: 2 * about.share }
        StyledText {
            id: version
            objectName: "aboutVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: XFonts.t30("white", 500)
            text: S.str_version_number.arg(OtaCenter.versionName)
        }
        Item { width: 1; height: 2 * about.share }
        Row {
            id: links
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Units.dp(16)

            MouseGestureDetector {
                id: agreementLink
                objectName: "aboutUserAgreement"
                width: agreementText.implicitWidth
                height: agreementText.implicitHeight
                tapEnabled: true
                Accessible.role: Accessible.Link
                Accessible.name: agreementText.text
                onTapped: Links.openLegalPage(F.userAgreementUrl)

                StyledText {
                    id: agreementText
                    textStyle: XFonts.t24(400, about.linkColor(agreementLink.mouseState))
                    text: S.str_user_agreement
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                // Never thinner than a pixel.
                width: Math.max(1, Units.dp(1))
                height: Units.dp(20)
                color: "#80FFFFFF"
            }
            MouseGestureDetector {
                id: privacyLink
                objectName: "aboutPrivacyPolicy"
                width: privacyText.implicitWidth
                height: privacyText.implicitHeight
                tapEnabled: true
                Accessible.role: Accessible.Link
                Accessible.name: privacyText.text
                onTapped: Links.openLegalPage(F.privacyUrl)

                StyledText {
                    id: privacyText
                    textStyle: XFonts.t24(400, about.linkColor(privacyLink.mouseState))
                    text: S.str_privacy_policy
                }
            }
        }
        Item { width: 1; height: 2 * about.share }
        StyledText {
            id: notice
            objectName: "aboutNotice"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: XFonts.t20("#99FFFFFF")
            text: F.copyRightInfo
        }
        Item { width: 1; height: 4 * about.share }
    }
}
