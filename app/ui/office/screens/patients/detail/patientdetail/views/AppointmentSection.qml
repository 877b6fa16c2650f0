import QtQuick
import Halvex

// "Terminpräferenz": the availability text and, unless the practice has one therapist, the therapist.
Section {
    id: root
    // The patient page, or another model with the same form keys and operations (the questionnaire).
    property var model: null
    readonly property var f: model ? model.form : ({})
    readonly property bool editing: model ? model.editing : false
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }

    title: "Terminpräferenz"
    subtitle: "Wunsch des Patienten"
    icon: 0xE916
    darkSurface: !editing
    padding: 16

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        SectionReadField {
            objectName: "readAvailability"
            label: "Verfügbarkeit"
            value: root.ctl("availability") ? root.ctl("availability").text : ""
            tapAction: () => root.model.editAndFocus("availability")
        }
        SectionDivider { width: parent.width; visible: !root.f.single }
        SectionReadField {
            objectName: "readTherapist"
            visible: !root.f.single
            label: "Therapeut"
            value: root.f.therapistName || ""
            tapAction: () => root.model.editForTherapist()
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
            FieldText {
                id: availability
                objectName: "editAvailability"
                property real tabOrder: 12
                width: parent.width
                label: "Verfügbarkeit (z. B. Jeden Mittwoch und Freitag ab 17 Uhr)"
                controller: root.ctl("availability")
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
                FocusRequestTarget { request: root.focusOf("availability"); target: availability }
            }
            FieldTherapist {
                objectName: "editTherapist"
                property real tabOrder: 13
                visible: !root.f.single && !root.f.therapistHidden
                width: parent.width
                therapists: root.f.therapists || []
                value: root.f.therapist || null
                changedAction: t => root.model.setTherapist(t ? t.id : -1)
                autoOpen: !!root.f.therapistPicker
                autoOpenedAction: () => root.model.consumeTherapistPicker()
            }
        }
    }
}
