import QtQuick
import Halvex

// "Praxis & Patienten": the form of address, home visits with their flat fee, the no-show fee, the
// insurance types billed, online booking, the letters' stationery and the prescription scan. Every
// choice goes to selectAction at once; the amounts to submitFeeAction on Enter.
Section {
    id: root
    objectName: "practiceSettingsSection"

    // The practice's current values (OfficeState.settings).
    property var values: ({})
    // function(setting, value).
    property var selectAction: null
    // function(field, text) → bool: false when the entry was refused.
    property var submitFeeAction: null

    function select(setting, value) { if (typeof selectAction === "function") selectAction(setting, value) }
    function submit(field, text) { return typeof submitFeeAction === "function" ? submitFeeAction(field, text) : false }

    title: "Praxis & Patienten"
    subtitle: "Anrede, Abrechnung & Buchung"
    icon: 0xE7FD
    padding: 16

    Flow {
        objectName: "practiceSettingsFlow"
        width: parent.width
        spacing: 12
        SettingsDropDown {
            objectName: "salutationPolicy"
            title: "Patienten-Anrede"
            icon: 0xE91F
            choices: OfficeSettingsChoices.salutation
            current: root.values.salutationPolicy
            changedAction: v => root.select("salutationPolicy", v)
        }
        SettingsDropDown {
            objectName: "homeVisits"
            title: "Hausbesuche"
            icon: 0xE88A
            choices: OfficeSettingsChoices.homeVisits
            current: root.values.homeVisits
            changedAction: v => root.select("homeVisits", v)
        }
        SettingsAmountField {
            objectName: "homeVisitFee"
            visible: root.values.homeVisitsEnabled === true
            title: "Hausbesuch-Pauschale"
            icon: 0xEF63
            valueText: root.values.homeVisitFeeText || ""
            submitAction: text => root.submit("homeVisitFee", text)
        }
        SettingsDropDown {
            objectName: "noShowFee"
            title: "Ausfallhonorar"
            icon: 0xE615
            choices: OfficeSettingsChoices.noShowFee
            current: root.values.noShowFee
            changedAction: v => root.select("noShowFee", v)
        }
        SettingsAmountField {
            objectName: "noShowValue"
            visible: root.values.noShowValueShown === true
            title: root.values.noShowValueTitle || ""
            icon: root.values.noShowFee === "percent" ? 0xEB58 : 0xEA15
            valueText: root.values.noShowValueText || ""
            submitAction: text => root.submit("noShowValue", text)
        }
        SettingsDropDown {
            objectName: "onlineBooking"
            title: "Online-Buchung"
            icon: 0xE894
            choices: OfficeSettingsChoices.onlineBooking
            current: root.values.onlineBooking
            changedAction: v => root.select("onlineBooking", v)
        }
        SettingsDropDown {
            objectName: "insuranceScope"
            title: "Abrechnung"
            icon: 0xEF6E
            choices: OfficeSettingsChoices.insuranceScope
            current: root.values.insuranceScope
            changedAction: v => root.select("insuranceScope", v)
        }
        SettingsDropDown {
            objectName: "letterStationery"
            title: "Briefversand"
            icon: 0xE158
            choices: OfficeSettingsChoices.letterStationery
            current: root.values.letterStationery
            changedAction: v => root.select("letterStationery", v)
        }
        SettingsDropDown {
            objectName: "scanEngine"
            title: "Rezept-Scan"
            icon: 0xE5FA
            choices: OfficeSettingsChoices.scanEngine
            current: root.values.scanEngine
            changedAction: v => root.select("scanEngine", v)
        }
    }
}
