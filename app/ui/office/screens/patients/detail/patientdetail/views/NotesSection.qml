import QtQuick
import Halvex

// "Notizen": the practice's internal note on the patient.
Section {
    id: root
    property PatientDetailPage model: null
    readonly property bool editing: model ? model.editing : false
    function ctl(name) { return model && model.opened ? model.text(name) : null }
    function focusOf(name) { return model && model.opened ? model.focusRequest(name) : null }

    title: "Notizen"
    subtitle: "Interne Vermerke"
    icon: 0xE873
    darkSurface: !editing
    padding: 16

    SectionReadField {
        objectName: "readNotes"
        visible: !root.editing
        height: visible ? implicitHeight : 0
        label: "Notizen"
        value: root.ctl("notes") ? root.ctl("notes").text : ""
        placeholder: "Notiz erstellen"
        tapAction: () => root.model.editAndFocus("notes")
    }
    Loader {
        id: editLoader
        width: parent.width
        // An unloaded Loader keeps its last size; the card ends under what is shown.
        height: item ? item.implicitHeight : 0
        active: root.editing
        sourceComponent: FieldText {
            id: notes
            objectName: "editNotes"
            property real tabOrder: 19
            width: editLoader.width
            label: "Notizen"
            controller: root.ctl("notes")
            onPrimaryContainerStyle: true
            textColor: ThemeHelpers.onPrimaryContainer
            FocusRequestTarget { request: root.focusOf("notes"); target: notes }
        }
    }
}
