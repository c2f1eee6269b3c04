import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// The sign-in page: Apple or Google where offered, or a one-time code by e-mail.
Rectangle {
    id: page
    objectName: "signInScreen"
    color: "#F7F5F0"
    property alias state: signIn
    signal closed(bool result)

    SignInScreenState {
        id: signIn
        onSignedIn: page.closed(true)
    }

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        color: "#F7F5F0"
        AppIconButton {
            objectName: "signin_close"
            iconName: "close"
            tooltip: L10n.tourClose
            onClicked: page.closed(false)
        }
    }
    Keys.onEscapePressed: page.closed(false)

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(480, page.width - 48)
            x: (page.width - width) / 2
            spacing: 0

            LogoMark { Layout.alignment: Qt.AlignHCenter; size: 44 }
            Item { implicitHeight: 16 }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.accountSignInToSaveAcrossDevices
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: 800
            }
            Item { implicitHeight: 8 }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.accountOptionalAndFree
                color: "#4A535E"
                font: Theme.font("bodyMedium")
            }
            Item { implicitHeight: 24 }

            SignInOption {
                objectName: "signin_apple"
                Layout.fillWidth: true
                visible: signIn.showApple
                dark: true
                iconName: "apple"
                text: L10n.accountContinueWithApple
                enabled: !signIn.busy
                onClicked: signIn.signInWithApple()
            }
            SignInOption {
                objectName: "signin_google"
                Layout.fillWidth: true
                visible: signIn.showGoogle
                iconText: "G"
                text: L10n.accountContinueWithGoogle
                enabled: !signIn.busy
                onClicked: signIn.signInWithGoogle()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                visible: signIn.showDivider
                spacing: 10
                Rectangle { Layout.fillWidth: true; height: 1; color: "#E3DFD6" }
                Text { text: L10n.accountOrUseEmail; color: "#4A535E"; font: Theme.font("bodySmall") }
                Rectangle { Layout.fillWidth: true; height: 1; color: "#E3DFD6" }
            }

            AppTextField {
                id: emailField
                objectName: "signin_email"
                Layout.fillWidth: true
                label: L10n.accountEmailLabel
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                readOnly: signIn.codeSent
                enabled: !signIn.busy || signIn.codeSent
                text: signIn.email
                onTextEdited: signIn.email = text
                onAccepted: signIn.sendCode()
                Component.onCompleted: forceActiveFocus()
            }
            Item { implicitHeight: 12 }
            PrimaryButton {
                objectName: "signin_send"
                Layout.fillWidth: true
                visible: !signIn.codeSent
                text: L10n.accountEmailMeCode
                busy: signIn.busy
                enabled: !signIn.busy
                onClicked: signIn.sendCode()
            }

            Text {
                Layout.fillWidth: true
                visible: signIn.codeSent
                wrapMode: Text.Wrap
                text: signIn.codeSentText
                color: "#4A535E"
                font: Theme.font("bodyMedium")
            }
            Item { implicitHeight: signIn.codeSent ? 12 : 0 }
            AppTextField {
                id: codeField
                objectName: "signin_code"
                Layout.fillWidth: true
                visible: signIn.codeSent
                enabled: !signIn.busy
                label: L10n.accountCodeLabel
                maximumLength: 8
                validator: RegularExpressionValidator { regularExpression: /\d{0,8}/ }
                inputMethodHints: Qt.ImhDigitsOnly
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: 700
                font.letterSpacing: 6
                text: signIn.code
                onTextEdited: signIn.code = text
                onAccepted: signIn.verify()
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            Item { implicitHeight: signIn.codeSent ? 12 : 0 }
            PrimaryButton {
                objectName: "signin_verify"
                Layout.fillWidth: true
                visible: signIn.codeSent
                text: L10n.accountSignIn
                busy: signIn.busy
                enabled: !signIn.busy
                onClicked: signIn.verify()
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                visible: signIn.codeSent
                spacing: 14
                TextButton { text: L10n.accountSendNewCode; enabled: !signIn.busy; onClicked: signIn.sendCode() }
                TextButton { text: L10n.accountUseDifferentEmail; enabled: !signIn.busy; onClicked: signIn.useDifferentEmail() }
            }

            Text {
                objectName: "signin_error"
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: signIn.hasError
                text: signIn.error
                wrapMode: Text.Wrap
                color: "#B3261E"
                font: Theme.font("bodyMedium")
            }
            Item { implicitHeight: 24 }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.accountPrivacyNote
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            TextButton {
                Layout.alignment: Qt.AlignHCenter
                text: L10n.settingsPrivacy
                onClicked: signIn.openPrivacy()
            }
        }
    }
}
