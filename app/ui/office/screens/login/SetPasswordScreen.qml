import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The set-password screen: a signed-in user chooses a password for future sign-ins.
LoginFrame {
    id: screen
    objectName: "setPasswordScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    readonly property SetPasswordController controller: ctrl

    SetPasswordController { id: ctrl }

    TitleLogo {
        anchors.horizontalCenter: parent.horizontalCenter
        onPrimaryContainer: true
    }
    TextTitleLarge {
        width: 320
        horizontalAlignment: Text.AlignHCenter
        color: ThemeHelpers.primaryColor
        text: "Passwort festlegen"
    }
    TextBodyMedium {
        width: 320
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: ThemeHelpers.onPrimaryContainer
        text: "Wähle ein Passwort, mit dem du dich künftig anmelden möchtest."
    }
    FieldOutlinedText {
        objectName: "newPasswordField"
        width: 320
        hint: "Neues Passwort"
        isPassword: true
        autofocus: true
        fillColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.08)
        controller: ctrl.passwordController
        onSubmitted: ctrl.save(screen)
    }
    TextBodySmall {
        width: 320
        wrapMode: Text.Wrap
        color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.7)
        text: "Mindestens 8 Zeichen mit Groß- und Kleinbuchstabe und Ziffer."
    }
    LoginBusyRing {
        visible: ctrl.busy
    }
    ButtonPrimary {
        objectName: "savePasswordButton"
        visible: !ctrl.busy
        width: 320
        label: "Passwort speichern"
        pressAction: () => ctrl.save(screen)
    }
    ButtonOutlined {
        objectName: "cancelButton"
        visible: !ctrl.busy
        width: 320
        label: "Abbrechen"
        textColor: ThemeHelpers.primaryColor
        accentColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.35)
        pressAction: () => ctrl.cancel(screen.router)
    }
}
