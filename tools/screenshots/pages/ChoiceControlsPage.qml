import QtQuick
import QtQuick.Layouts
import Halvex

// The date, selection, read-then-edit and choice controls in their states, with a practice's data.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    readonly property bool wide: width >= 1200
    readonly property real cardWidth: wide ? (width - 64) / 3 : (width - 48) / 2
    readonly property var therapists: [
        SelectionRules.therapist({ id: 1, firstName: "Anna", lastName: "Berg", color: 0 }),
        SelectionRules.therapist({ id: 2, firstName: "Jonas", lastName: "Keller", color: 4 }),
        SelectionRules.therapist({ id: 3, firstName: "Mira", lastName: "Yilmaz", color: 6 })
    ]
    property var weekdays: ["Di", "Do"]
    property var complaints: ["Rücken", "Schulter"]
    property bool yes: true

    // Opens the drop-down popups for the screenshot of the open menus.
    function openMenus() {
        selectField.forceActiveFocus()
    }
    function openLines() {
        therapistField.showTherapistPicker()
        editableDropDown.showDropdownDialog()
    }

    component Card: Rectangle {
        default property alias body: column.data
        property string title
        property alias titleColor: cardTitle.color
        width: page.cardWidth
        implicitHeight: column.implicitHeight + 32
        radius: 16
        color: ThemeHelpers.withAlpha("white", 0.08)
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            TextTitleMedium { id: cardTitle; text: parent.parent.title; Layout.fillWidth: true }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: flow.implicitHeight + 32
        clip: true
        Flow {
            id: flow
            x: 16
            y: 16
            width: page.width - 32
            spacing: 16

            Card {
                title: "Patientin bearbeiten"
                color: ThemeHelpers.primaryContainer
                titleColor: ThemeHelpers.onPrimaryContainer
                FieldDate { label: "Geburtsdatum"; isBirthday: true; value: new Date(1988, 3, 12); Layout.fillWidth: true }
                FieldDate { label: "Unfalltag"; highlightWhenEmpty: true; Layout.fillWidth: true }
                FieldDropDown {
                    label: "Krankenkasse"; Layout.fillWidth: true
                    items: ["AOK Nordost", "Techniker Krankenkasse", "BARMER"]; value: "AOK Nordost"
                }
                FieldDropDown { label: "Anrede"; highlightWhenEmpty: true; items: ["Frau", "Herr", "Divers"]; Layout.fillWidth: true }
                FieldSelectDropdown {
                    id: selectField
                    label: "Versicherungsart"; options: ["GKV", "Privat", "BG", "Selbstzahler"]; Layout.fillWidth: true
                }
                FieldDropDownMultiSelect {
                    label: "Behandlungstage"; items: ["Mo", "Di", "Mi", "Do", "Fr"]; selectedValues: ["Di", "Do"]
                    Layout.fillWidth: true
                }
                FieldTherapist { id: therapistField; therapists: page.therapists; value: page.therapists[1]; Layout.fillWidth: true }
            }
            Card {
                title: "Stammdaten (Lesen)"
                FieldDate {
                    label: "Geburtsdatum"; readMode: true; isBirthday: true; Layout.fillWidth: true
                    value: { const d = new Date(); return new Date(d.getFullYear() - 41, d.getMonth(), d.getDate()) }
                }
                FieldDate { label: "Rezeptdatum"; readMode: true; value: new Date(2026, 2, 2); Layout.fillWidth: true }
                FieldDate { label: "Unfalltag"; readMode: true; Layout.fillWidth: true }
                FieldDropDown { label: "Krankenkasse"; readMode: true; items: []; value: "Techniker Krankenkasse"; Layout.fillWidth: true }
                FieldDropDownMultiSelect { label: "Behandlungstage"; readMode: true; selectedValues: []; Layout.fillWidth: true }
                FieldTherapist { readMode: true; value: page.therapists[0]; Layout.fillWidth: true }
            }
            Card {
                title: "Arbeitszeiten"
                color: ThemeHelpers.secondaryColor
                EditableTextField {
                    icon: FormIcons.Calendar; confirmIcon: FormIcons.Send; Layout.fillWidth: true
                    controller: TextController { text: "Mo-Fr 8-12, Di 14-18" }
                }
                EditableTextField {
                    icon: FormIcons.Calendar; confirmIcon: FormIcons.Send; hint: "z. B. Mo 8-12"; editWhenEmpty: true
                    Layout.fillWidth: true; controller: TextController {}
                }
                EditableTextField {
                    icon: FormIcons.Calendar; editWhenEmpty: true; saving: true; Layout.fillWidth: true
                    controller: TextController { text: "" }
                }
                EditableDropDown {
                    id: editableDropDown
                    icon: FormIcons.Keyboard; placeholder: "Abrechnungsart wählen"; items: ["GKV", "Privat", "BG"]
                    Layout.fillWidth: true
                }
                EditableDropDown { icon: FormIcons.Keyboard; value: "Privat"; items: ["GKV", "Privat"]; Layout.fillWidth: true }
                EditableDropDownMultiSelect {
                    icon: FormIcons.Calendar; items: ["Mo", "Di", "Mi", "Do", "Fr"]; selectedValues: page.weekdays
                    summaryText: page.weekdays.join(", "); Layout.fillWidth: true
                }
                EditableImage { imagePath: ""; Layout.fillWidth: true }
            }
            Card {
                title: "Anamnese"
                color: ThemeHelpers.primaryContainer
                titleColor: ThemeHelpers.onPrimaryContainer
                ChipsRow {
                    label: "Wo haben Sie Beschwerden?"; options: ["Rücken", "Nacken", "Schulter", "Knie", "Hüfte"]
                    selected: page.complaints; Layout.fillWidth: true
                }
                ChipsRow {
                    label: "Wie oft?"; pill: true; options: ["Selten", "Wöchentlich", "Täglich"]; selected: ["Täglich"]
                    Layout.fillWidth: true
                }
                ChoiceCheckTile { title: "Ich nehme regelmäßig Medikamente"; selected: true; Layout.fillWidth: true }
                ChoiceCheckTile { title: "Ich hatte eine Operation"; Layout.fillWidth: true }
                RowLayout {
                    spacing: 12
                    TextBodyMedium { text: "Schmerzen in Ruhe?"; color: ThemeHelpers.onPrimaryContainer; Layout.fillWidth: true }
                    YesNoSegmented { value: page.yes }
                }
                RowLayout {
                    spacing: 12
                    TextBodyMedium { text: "Allergien?"; color: ThemeHelpers.onPrimaryContainer; Layout.fillWidth: true }
                    YesNoSegmented { value: null }
                }
            }
            Card {
                title: "Einstellungen"
                SectionFilterRow {
                    open: true; Layout.fillWidth: true
                    title: "Filtern:"
                    entries: [{ label: "KG", selected: true }, { label: "MT", selected: false },
                              { label: "Lymphdrainage", selected: true, color: "#008EA8" }]
                }
                RowLayout {
                    spacing: 8
                    CheckboxDefault { value: true; changedAction: function(v) {} }
                    TextBodyMedium { text: "Erinnerung per E-Mail" }
                    CheckboxDefault { value: false; changedAction: function(v) {} }
                    TextBodyMedium { text: "per SMS" }
                    CheckboxDefault { value: true }
                    TextBodyMedium { text: "gesperrt" }
                }
                RowLayout {
                    spacing: 12
                    SwitchDefault { value: true; changedAction: function(v) {} }
                    SwitchDefault { value: false; changedAction: function(v) {} }
                    SwitchDefault { value: true }
                    Rectangle {
                        color: ThemeHelpers.primaryColor; radius: 16; implicitWidth: 140; implicitHeight: 48
                        SwitchDefault { anchors.centerIn: parent; value: true; onDark: true; changedAction: function(v) {} }
                    }
                }
            }
        }
    }
    DialogLayer {}
}
