import QtQuick
import Halvex

// "Termineinstellungen": the calendar's slot grid and the default length of new appointments; every
// choice goes to selectAction at once.
Section {
    id: root
    objectName: "appointmentSettingsSection"

    property var values: ({})
    // function(setting, value).
    property var selectAction: null

    function select(setting, value) { if (typeof selectAction === "function") selectAction(setting, value) }

    title: "Termineinstellungen"
    subtitle: "Kalender & Dauer"
    icon: 0xE8B5
    padding: 16

    Flow {
        width: parent.width
        spacing: 12
        SettingsDropDown {
            objectName: "slotLength"
            // Wide enough for the title of a grid that is none of the choices.
            width: 280
            title: "Terminraster"
            icon: 0xE3EC
            choices: OfficeSettingsChoices.slotLength
            current: root.values.slotLength === undefined ? null : root.values.slotLength
            changedAction: v => root.select("slotLength", v)
        }
        SettingsDropDown {
            objectName: "durationPreset"
            width: 320
            title: "Terminlänge"
            icon: 0xE425
            choices: OfficeSettingsChoices.durationPreset
            current: root.values.durationPreset
            changedAction: v => root.select("durationPreset", v)
        }
    }
}
