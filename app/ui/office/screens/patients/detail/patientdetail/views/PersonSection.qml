import QtQuick
import Halvex

// "Person": title, gender, first and last name (with the previous names as tooltip) and birth date.
Section {
    id: root
    // The patient page, or another model with the same form keys and operations (the questionnaire).
    property var model: null
    readonly property var f: model ? model.form : ({})
    readonly property bool editing: model ? model.editing : false
    readonly property bool highlight: model ? model.highlight : false
    // The questionnaire checks a field once it is touched; the patient page when it saves.
    readonly property bool checksWhenTouched: model ? model.checksWhenTouched === true : false
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }
    function labelOf(options, v) {
        for (const o of options || []) if (o.value === v) return o.label
        return ""
    }
    function validate() {
        if (!editing) return true
        const a = firstNameField.validate()
        const b = lastNameField.validate()
        return a && b
    }
    // The date picker from the read field: edit mode without highlight, then the picker.
    function addBirthDate() {
        model.edit()
        const first = DatePicking.dayFor(1900, 1, 1)
        const last = DatePicking.today()
        DialogHost.showDialog("ThemedDatePickerDialog", {
            initialDay: DatePicking.clamp(DatePicking.dayOf(f.birthPickerInitial), first, last),
            firstDay: first, lastDay: last, startInYearView: true
        }).then(result => {
            const day = (result === undefined || result === null) ? 0 : Number(result)
            if (day > 0) root.model.setBirthDate(DatePicking.atDay(day))
        })
    }

    title: "Person"
    subtitle: "Persönliche Angaben"
    icon: Icons.Person
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        Row {
            width: parent.width
            spacing: 16
            SectionReadField {
                objectName: "readTitle"; width: (parent.width - 16) / 2
                label: "Titel"; value: root.f.titleLabel || ""; tapAction: () => root.model.edit()
            }
            SectionReadField {
                objectName: "readGender"; width: (parent.width - 16) / 2
                label: "Geschlecht"; value: root.f.genderLabel || ""; tapAction: () => root.model.edit()
            }
        }
        Row {
            width: parent.width
            spacing: 16
            TooltipDefault {
                width: (parent.width - 16) / 2
                height: implicitHeight
                message: root.f.previousNames || ""
                tooltipVisible: message !== ""
                SectionReadField {
                    id: readFirst; objectName: "readFirstName"
                    label: "Vorname"; value: root.ctl("firstName") ? root.ctl("firstName").text : ""
                    tapAction: () => root.model.editAndFocus("firstName")
                }
            }
            TooltipDefault {
                width: (parent.width - 16) / 2
                height: implicitHeight
                message: root.f.previousNames || ""
                tooltipVisible: message !== ""
                SectionReadField {
                    id: readLast; objectName: "readLastName"
                    label: "Nachname"; value: root.ctl("lastName") ? root.ctl("lastName").text : ""
                    tapAction: () => root.model.editAndFocus("lastName")
                }
            }
        }
        SectionDivider { width: parent.width }
        SectionReadField {
            objectName: "readBirthDate"
            label: "Geburtsdatum"
            value: root.f.birthDateText || ""
            tapAction: () => root.addBirthDate()
        }
    }

    Loader {
        id: editLoader
        width: parent.width
        // An unloaded Loader keeps its last size; the card ends under what is shown.
        height: item ? item.implicitHeight : 0
        active: root.editing
        sourceComponent: Column {
            width: editLoader.width
            spacing: 8
            Row {
                width: parent.width
                spacing: 16
                FieldDropDown {
                    objectName: "editTitle"
                    property real tabOrder: 1
                    width: (parent.width - 16) / 2
                    label: "Titel"
                    items: (root.f.titles || []).map(o => o.value)
                    itemLabel: v => root.labelOf(root.f.titles, v)
                    value: root.f.title ? root.f.title : null
                    changedAction: v => root.model.setTitle(v)
                }
                FieldDropDown {
                    objectName: "editGender"
                    property real tabOrder: 2
                    width: (parent.width - 16) / 2
                    label: "Geschlecht"
                    items: (root.f.genders || []).map(o => o.value)
                    itemLabel: v => root.labelOf(root.f.genders, v)
                    value: root.f.gender ? root.f.gender : null
                    changedAction: v => root.model.setGender(v)
                }
            }
            Row {
                width: parent.width
                spacing: 16
                TooltipDefault {
                    width: (parent.width - 16) / 2
                    height: implicitHeight
                    message: root.f.previousNames || ""
                    tooltipVisible: message !== ""
                    FieldText {
                        id: firstName
                        objectName: "editFirstName"
                        property real tabOrder: 3
                        label: "Vorname"
                        required: true
                        checksWhenTouched: root.checksWhenTouched
                        controller: root.ctl("firstName")
                        onPrimaryContainerStyle: true
                        textColor: ThemeHelpers.onPrimaryContainer
                        highlightWhenEmpty: root.highlight
                        suggestions: root.f.firstNameSuggestions || []
                        onSuggestionSelected: text => root.model.selectName(text)
                        onInputHasFocusChanged: if (!inputHasFocus) root.model.firstNameFocusLost()
                        FocusRequestTarget { request: root.focusOf("firstName"); target: firstName }
                    }
                }
                TooltipDefault {
                    width: (parent.width - 16) / 2
                    height: implicitHeight
                    message: root.f.previousNames || ""
                    tooltipVisible: message !== ""
                    FieldText {
                        id: lastName
                        objectName: "editLastName"
                        property real tabOrder: 4
                        label: "Nachname"
                        required: true
                        checksWhenTouched: root.checksWhenTouched
                        controller: root.ctl("lastName")
                        onPrimaryContainerStyle: true
                        textColor: ThemeHelpers.onPrimaryContainer
                        highlightWhenEmpty: root.highlight
                        FocusRequestTarget { request: root.focusOf("lastName"); target: lastName }
                    }
                }
            }
            FieldDate {
                id: birthDate
                objectName: "editBirthDate"
                property real tabOrder: 5
                width: parent.width
                label: "Geburtsdatum"
                isBirthday: true
                value: root.f.birthDate || null
                changedAction: v => root.model.setBirthDate(v)
                FocusRequestTarget { request: root.focusOf("birthDate"); target: birthDate }
            }
        }
    }
    // The edit fields exist only while editing; validate() reaches them through the loader.
    readonly property var firstNameField: editLoader.item ? findField(editLoader.item, "editFirstName") : dummy
    readonly property var lastNameField: editLoader.item ? findField(editLoader.item, "editLastName") : dummy
    function findField(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const r = findField(item.children[i], name)
            if (r) return r
        }
        return null
    }
    QtObject { id: dummy; function validate() { return true } }
}
