import QtQuick
import Halvex

// "Nachrichtenversand": the practice-wide switch of every mail to patients. Teal while on (or not read
// yet); off it shows the counter 1. The switch waits for the stored value; a failed read offers a retry.
Section {
    id: root
    objectName: "messagingKillSwitchSection"
    property MailAutomationModel model: null
    readonly property bool on: model ? model.messagingEnabled : true

    title: "Nachrichtenversand"
    subtitle: "E-Mails an Patienten"
    icon: 0xE163
    padding: 16
    color: on ? ThemeHelpers.primaryColor : "transparent"
    counter: on ? 0 : 1

    Column {
        width: parent.width
        spacing: 8
        SettingSwitchRow {
            objectName: "messagingSwitchRow"
            width: parent.width
            title: root.on ? "Nachrichtenversand aktiv" : "Nachrichtenversand inaktiv"
            description: "Wenn deaktiviert, werden keine E-Mails an Patienten gesendet — weder manuell noch automatisch. Hilfreich in der Einrichtungsphase der Praxis."
            value: root.on
            switchEnabled: root.model !== null && root.model.messagingLoaded
            changedAction: v => root.model.setSwitch("messaging", v)
        }
        ButtonOutlined {
            objectName: "messagingRetry"
            visible: root.model !== null && root.model.messagingFailed
            label: "Erneut laden"
            pressAction: () => root.model.reloadMessaging()
        }
    }
}
