import QtQuick
import Halvex

// The automatic patient mails and which held mails go out without approval. The switches wait for the
// stored values; after a failed read both sections offer a retry. The day fields stand below their
// switch while it is on and take 1 to 90 on Enter or when they lose the focus.
Column {
    id: root
    objectName: "patientMailAutomationSection"
    property MailAutomationModel model: null
    spacing: 16

    Component {
        id: retry
        ButtonOutlined {
            objectName: "automationRetry"
            label: "Erneut laden"
            pressAction: () => root.model.reloadAutomation()
        }
    }

    Section {
        objectName: "automaticMailsSection"
        width: parent.width
        title: "Automatische Patienten-Mails"
        subtitle: root.model ? root.model.automationSubtitle : ""
        icon: 0xE8B5
        padding: 16
        color: ThemeHelpers.primaryColor
        Column {
            width: parent.width
            spacing: 16
            Loader { active: root.model !== null && root.model.loadFailed; sourceComponent: retry; visible: active }
            Repeater {
                model: root.model ? root.model.automationRows : []
                Column {
                    required property var modelData
                    width: parent.width
                    spacing: 8
                    SettingSwitchRow {
                        objectName: "automationRow_" + parent.modelData.key
                        width: parent.width
                        title: parent.modelData.title
                        description: parent.modelData.description
                        value: parent.modelData.value
                        switchEnabled: parent.modelData.enabled
                        changedAction: v => root.model.setSwitch(parent.modelData.key, v)
                    }
                    DaysField {
                        objectName: "daysField_" + parent.modelData.daysField
                        visible: parent.modelData.daysField !== ""
                        field: parent.modelData.daysField
                        model: root.model
                    }
                }
            }
        }
    }
    Section {
        objectName: "autoSendSection"
        width: parent.width
        title: "Automatischer Versand ohne Freigabe"
        subtitle: "Standard: jede Mail wartet auf Freigabe"
        icon: 0xE163
        padding: 16
        color: ThemeHelpers.primaryColor
        Column {
            width: parent.width
            spacing: 16
            TextBodySmall {
                width: parent.width
                color: ThemeHelpers.onPrimary
                text: "Automatische Patienten-Mails werden vorbereitet und warten unter Nachrichten › Freigabe, bis jemand sie abschickt. So geht kein falscher Datenstand ungeprüft an Patienten. Wer eine Art ohne diesen Zwischenschritt verschicken will, schaltet sie hier ein. Terminänderungen und neue Termine aus dem Kalender warten immer."
            }
            Loader { active: root.model !== null && root.model.loadFailed; sourceComponent: retry; visible: active }
            Repeater {
                model: root.model ? root.model.autoSendRows : []
                SettingSwitchRow {
                    required property var modelData
                    objectName: "autoSendRow_" + modelData.key.substring(5)
                    width: parent.width
                    title: modelData.title
                    description: modelData.description
                    value: modelData.value
                    switchEnabled: modelData.enabled
                    changedAction: v => root.model.setSwitch(modelData.key, v)
                }
            }
        }
    }
}
