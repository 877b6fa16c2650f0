import QtQuick
import Halvex

// "Kalender & Planung": weekends, the scheduling mode of all therapists and room management; every
// choice goes to selectAction at once.
Section {
    id: root
    objectName: "calendarSettingsSection"

    property var values: ({})
    // function(setting, value).
    property var selectAction: null

    function select(setting, value) { if (typeof selectAction === "function") selectAction(setting, value) }

    title: "Kalender & Planung"
    subtitle: "Wochenenden, Planungsart & Räume"
    icon: 0xEBCC
    padding: 16

    Flow {
        width: parent.width
        spacing: 12
        SettingsDropDown {
            objectName: "weekends"
            title: "Wochenenden"
            icon: 0xE16B
            choices: OfficeSettingsChoices.weekends
            current: root.values.weekends
            changedAction: v => root.select("weekends", v)
        }
        SettingsDropDown {
            objectName: "schedulingMode"
            title: "Planungsart"
            icon: 0xE616
            choices: OfficeSettingsChoices.schedulingMode
            current: root.values.schedulingMode
            changedAction: v => root.select("schedulingMode", v)
        }
        SettingsDropDown {
            objectName: "roomManagement"
            title: "Raumverwaltung"
            icon: 0xEB4F
            choices: OfficeSettingsChoices.roomManagement
            current: root.values.roomManagement
            changedAction: v => root.select("roomManagement", v)
        }
    }
}
