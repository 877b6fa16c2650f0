import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The login screen: sign-in by e-mail link (first view), sign-in or registration with a password, and
// the views after a mail was sent. Logic and messages are the view model's.
LoginFrame {
    id: screen
    objectName: "loginScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // The route's initial e-mail (the invitation landing page passes the invited address).
    property string initialEmail: ""

    readonly property LoginViewModel viewModel: vm
    readonly property var loginState: vm.state
    readonly property string mode: loginState.screenState

    LoginViewModel {
        id: vm
        router: screen.router
        entryId: screen.entryId
        initialEmail: screen.initialEmail
    }
    Component.onCompleted: vm.attachContext(screen)
    Component.onDestruction: vm.dispose()

    TitleLogo {
        anchors.horizontalCenter: parent.horizontalCenter
        onPrimaryContainer: true
    }

    Loader {
        id: modeView
        objectName: "modeView"
        width: 320
        sourceComponent: {
            switch (screen.mode) {
            case "sendingLink": return sendingView
            case "emailSent": return emailSentView
            case "password": return passwordForm
            case "registrationSent": return registrationSentView
            default: return magicLinkForm
            }
        }
    }

    // The waiting line under the mail buttons.
    component CooldownHint: TextBodySmall {
        required property int remainingMs
        objectName: "cooldownHint"
        width: 320
        visible: remainingMs > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: ThemeHelpers.primaryColor
        text: "Neue Mail " + vm.remainingLabel(remainingMs) + " möglich."
    }

    component EmailField: Column {
        property alias field: emailInput
        signal submitted()
        width: 320
        spacing: 4
        FieldOutlinedText {
            id: emailInput
            objectName: "emailField"
            width: parent.width
            hint: "E-Mail-Adresse"
            keyboardType: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            autofocus: true
            fillColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.08)
            controller: vm.emailController
            onSubmitted: parent.submitted()
        }
        TextBodySmall {
            objectName: "emailError"
            width: parent.width
            visible: screen.loginState.showEmailError && screen.loginState.emailError !== ""
            text: screen.loginState.emailError
            color: ThemeHelpers.error
            wrapMode: Text.Wrap
        }
    }

    component PasswordField: FieldOutlinedText {
        objectName: "passwordField"
        width: 320
        hint: "Passwort"
        isPassword: true
        fillColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.08)
        controller: vm.passwordController
    }

    component SentIcon: Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        codePoint: 0xF18C
        size: 64
        color: ThemeHelpers.primaryColor
    }

    Component {
        id: magicLinkForm
        Column {
            objectName: "magicLinkForm"
            spacing: 16
            TextBodyMedium {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: ThemeHelpers.onPrimaryContainer
                text: "Bitte gib deine E-Mail-Adresse ein. Wir senden dir einen Login-Link."
            }
            EmailField {
                onSubmitted: screen.loginState.tester ? vm.login(screen) : vm.sendMagicLink(screen)
            }
            PasswordField {
                visible: screen.loginState.tester
                onSubmitted: vm.login(screen)
            }
            ButtonPrimary {
                objectName: "testerLoginButton"
                visible: screen.loginState.tester
                width: 320
                label: "Einloggen"
                pressAction: () => vm.login(screen)
            }
            CooldownBuilder {
                id: linkCooldown
                visible: !screen.loginState.tester
                width: 320
                endTime: screen.loginState.mailCooldownUntil
                Column {
                    width: 320
                    spacing: 8
                    ButtonPrimary {
                        objectName: "sendLinkButton"
                        width: 320
                        label: "Login-Link senden"
                        pressAction: linkCooldown.remainingMs > 0 ? null : () => vm.sendMagicLink(screen)
                    }
                    CooldownHint { remainingMs: linkCooldown.remainingMs }
                }
            }
            ButtonOutlined {
                objectName: "passwordLoginButton"
                visible: !screen.loginState.tester
                width: 320
                label: "Passwort anmelden / registrieren"
                textColor: ThemeHelpers.primaryColor
                accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                pressAction: () => vm.showPasswordLogin()
            }
        }
    }

    Component {
        id: sendingView
        Column {
            objectName: "sendingView"
            spacing: 16
            LoginBusyRing {}
            TextBodyMedium {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                color: ThemeHelpers.onPrimaryContainer
                text: "Login-Link wird gesendet..."
            }
        }
    }

    Component {
        id: emailSentView
        Column {
            objectName: "emailSentView"
            spacing: 16
            SentIcon {}
            TextTitleLarge {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                color: ThemeHelpers.primaryColor
                text: "Login-Link gesendet"
            }
            TextBodyMedium {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: ThemeHelpers.onPrimaryContainer
                text: "Wir haben dir einen Login-Link an die E-Mail " + vm.trimmedEmail
                      + " geschickt. Bitte öffne dein Postfach und klicke auf den Link."
            }
            ButtonPrimary {
                objectName: "openMailButton"
                width: 320
                label: "E-Mail öffnen"
                pressAction: () => screen.openMailApp()
            }
            ButtonOutlined {
                objectName: "cancelButton"
                width: 320
                label: "Abbrechen"
                textColor: ThemeHelpers.primaryColor
                accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                pressAction: () => vm.cancel()
            }
        }
    }

    Component {
        id: passwordForm
        Column {
            objectName: "passwordForm"
            spacing: 16
            TextBodyMedium {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: ThemeHelpers.onPrimaryContainer
                text: "Melde dich mit E-Mail und Passwort an – oder erstelle ein neues Konto."
            }
            EmailField {
                onSubmitted: vm.login(screen)
            }
            PasswordField {
                onSubmitted: vm.login(screen)
            }
            TextBodySmall {
                width: 320
                wrapMode: Text.Wrap
                color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.7)
                text: "Für ein neues Konto braucht das Passwort mindestens 8 Zeichen mit Groß- und Kleinbuchstabe und Ziffer."
            }
            LoginBusyRing {
                visible: screen.loginState.authBusy
            }
            ButtonPrimary {
                objectName: "loginButton"
                visible: !screen.loginState.authBusy
                width: 320
                minimumWidth: 320
                label: "Einloggen"
                pressAction: () => vm.login(screen)
            }
            ButtonOutlined {
                objectName: "registerButton"
                visible: !screen.loginState.authBusy
                width: 320
                minimumWidth: 320
                compact: true
                label: "Registrieren"
                textColor: ThemeHelpers.primaryColor
                accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                pressAction: () => vm.registerAccount(screen)
            }
            CooldownBuilder {
                id: passwordCooldown
                width: 320
                endTime: screen.loginState.mailCooldownUntil
                readonly property bool mailAllowed: remainingMs <= 0 && !screen.loginState.authBusy
                Column {
                    width: 320
                    spacing: 16
                    ButtonOutlined {
                        objectName: "passwordResetButton"
                        width: 320
                        minimumWidth: 320
                        compact: true
                        label: "Passwort einrichten / vergessen"
                        textColor: ThemeHelpers.primaryColor
                        accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                        pressAction: passwordCooldown.mailAllowed ? () => vm.sendPasswordReset(screen) : null
                    }
                    ButtonOutlined {
                        objectName: "resendButton"
                        width: 320
                        minimumWidth: 320
                        compact: true
                        label: "Bestätigungs-E-Mail erneut senden"
                        textColor: ThemeHelpers.primaryColor
                        accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                        pressAction: passwordCooldown.mailAllowed ? () => vm.resendConfirmation(screen) : null
                    }
                    CooldownHint { remainingMs: passwordCooldown.remainingMs }
                }
            }
            ButtonOutlined {
                objectName: "backToLinkButton"
                width: 320
                minimumWidth: 320
                compact: true
                label: "Zurück zum Login-Link"
                textColor: ThemeHelpers.primaryColor
                accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                pressAction: () => vm.cancel()
            }
        }
    }

    Component {
        id: registrationSentView
        Column {
            objectName: "registrationSentView"
            spacing: 16
            SentIcon {}
            TextTitleLarge {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                color: ThemeHelpers.primaryColor
                text: "Konto erstellt"
            }
            TextBodyMedium {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: ThemeHelpers.onPrimaryContainer
                text: "Wir haben dir eine Bestätigungs-E-Mail an " + vm.trimmedEmail
                      + " geschickt. Bitte klicke auf den Bestätigungslink in der E-Mail — danach kannst du dich anmelden. Schau auch im Spam-Ordner nach."
            }
            ButtonPrimary {
                objectName: "openMailButton"
                width: 320
                label: "E-Mail öffnen"
                pressAction: () => screen.openMailApp()
            }
            CooldownBuilder {
                id: resendCooldown
                width: 320
                endTime: screen.loginState.mailCooldownUntil
                Column {
                    width: 320
                    spacing: 8
                    ButtonOutlined {
                        objectName: "resendButton"
                        width: 320
                        compact: true
                        label: "Erneut senden"
                        textColor: ThemeHelpers.primaryColor
                        accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                        pressAction: resendCooldown.remainingMs <= 0 && !screen.loginState.authBusy
                                     ? () => vm.resendConfirmation(screen) : null
                    }
                    CooldownHint { remainingMs: resendCooldown.remainingMs }
                }
            }
            ButtonOutlined {
                objectName: "backToLoginButton"
                width: 320
                label: "Zurück zur Anmeldung"
                textColor: ThemeHelpers.primaryColor
                accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
                pressAction: () => vm.cancel()
            }
        }
    }

    function openMailApp() { LoginSupport.openMailApp(screen) }
}
