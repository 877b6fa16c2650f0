import QtQuick
import Halvex

// "Anamnese": the current anamnesis (the standard questions or a practice form) to read and edit.
// Managed by the page (managed, editMode): edited exactly while the page edits, saved with the page.
// Otherwise it has its own edit mode with "Speichern" (saveAction with the collected JSON text,
// answering true or false, also as a promise) and "Abbrechen".
Section {
    id: root
    property string dataText: ""
    property bool managed: false
    property bool editMode: false
    property var enterEditAction: null
    property var saveAction: null
    property var openQuestionnaireAction: null
    property var qrCodeAction: null
    property bool showQuestionnaireActions: false
    readonly property alias sectionModel: sectionModel
    property bool ownEditing: false
    property bool saving: false
    readonly property bool editing: managed ? editMode : ownEditing

    // Takes the data by hand, so that entering edit mode always starts from the latest text.
    AnamneseSectionModel { id: sectionModel }
    onDataTextChanged: sectionModel.dataText = dataText

    title: "Anamnese"
    subtitle: "Beruf & Lebensweise"
    icon: 0xE0E0
    darkSurface: !editing
    padding: 16

    Component.onCompleted: {
        sectionModel.dataText = dataText
        if (managed && editMode) sectionModel.initEditState()
    }
    onEditModeChanged: {
        if (!managed) return
        if (editMode) {
            sectionModel.dataText = dataText
            sectionModel.initEditState()
        } else {
            sectionModel.clearEditState()
        }
    }
    Component.onDestruction: sectionModel.clearEditState()

    function enterEdit() {
        sectionModel.dataText = dataText
        sectionModel.initEditState()
        ownEditing = true
    }
    function exitEdit() {
        sectionModel.clearEditState()
        ownEditing = false
    }
    // A tap on a read field: the edit form, then that field's input 80 ms later.
    function tapField(key) {
        if (managed) { if (root.enterEditAction) root.enterEditAction() }
        else if (root.saveAction) enterEdit()
        else if (root.openQuestionnaireAction) { root.openQuestionnaireAction(); return }
        focusTimer.key = key
        focusTimer.restart()
    }
    Timer {
        id: focusTimer
        property string key: ""
        interval: 80
        onTriggered: {
            const input = root.findInput(root, "anamneseInput_" + key)
            if (input) {
                if (typeof input.focusInput === "function") input.focusInput()
                else input.forceActiveFocus()
            }
        }
    }
    function findInput(item, name) {
        if (item.objectName === name && item.visible) return item
        for (let i = 0; i < item.children.length; ++i) {
            const r = findInput(item.children[i], name)
            if (r) return r
        }
        return null
    }
    function save() {
        if (managed || !saveAction || saving) return
        saving = true
        const done = ok => {
            root.saving = false
            if (ok) root.exitEdit()
        }
        const answer = saveAction(sectionModel.collectedText())
        if (answer && typeof answer.then === "function") answer.then(done)
        else done(!!answer)
    }

    Column {
        width: parent.width
        visible: !root.editing
        height: visible ? implicitHeight : 0
        Repeater {
            model: sectionModel.readFields
            delegate: Column {
                required property var modelData
                required property int index
                width: parent.width
                SectionDivider {
                    width: parent.width
                    visible: !sectionModel.custom && modelData.key === "conditions"
                }
                TextBodyMedium {
                    visible: !!modelData.info
                    width: parent.width
                    text: modelData.label
                    color: ThemeHelpers.onPrimary
                }
                SectionReadField {
                    objectName: "anamneseRead_" + modelData.key
                    visible: !modelData.info
                    label: modelData.label
                    value: modelData.value
                    tapAction: () => root.tapField(modelData.key)
                    MouseArea {
                        anchors.fill: parent
                        visible: parent.hasValue
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.tapField(modelData.key)
                    }
                }
            }
        }
        Flow {
            visible: root.showQuestionnaireActions
            width: parent.width
            spacing: 8
            topPadding: 8
            ButtonOutlined {
                label: "Fragebogen für Patienten"
                icon: 0xE873
                pressAction: root.openQuestionnaireAction
            }
            ButtonOutlined {
                label: "QR-Code erstellen"
                icon: 0xEF6B
                pressAction: root.qrCodeAction
            }
        }
    }

    Loader {
        id: editLoader
        width: parent.width
        // An unloaded Loader keeps its last size; the card ends under what is shown.
        height: item ? item.implicitHeight : 0
        // Only once the edit state holds the editors.
        active: root.editing && sectionModel.editing
        sourceComponent: Column {
            width: editLoader.width
            spacing: 8
            // Standard questions.
            Column {
                visible: !sectionModel.custom
                width: parent.width
                spacing: 8
                FieldText {
                    objectName: "anamneseInput_occupation"
                    width: parent.width
                    label: "Beruf"
                    controller: sectionModel.editing ? sectionModel.text("occupation") : null
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                }
                FieldDropDown {
                    objectName: "anamneseInput_activity_level"
                    width: parent.width
                    label: sectionModel.activityLevel === "" ? "Überwiegende Tätigkeit – Bitte auswählen" : "Überwiegende Tätigkeit"
                    items: sectionModel.activityOptions
                    value: sectionModel.activityLevel === "" ? null : sectionModel.activityLevel
                    changedAction: v => sectionModel.activityLevel = (v || "")
                }
                FieldText {
                    objectName: "anamneseInput_sport"
                    width: parent.width
                    label: "Sport / Freizeitaktivitäten"
                    controller: sectionModel.editing ? sectionModel.text("sport") : null
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                }
                FieldText {
                    objectName: "anamneseInput_conditions"
                    width: parent.width
                    label: "Vorerkrankungen (kommagetrennt)"
                    controller: sectionModel.editing ? sectionModel.text("conditions") : null
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                }
                FieldText {
                    objectName: "anamneseInput_medications"
                    width: parent.width
                    label: "Medikamente"
                    multiline: true
                    maxLines: 4
                    controller: sectionModel.editing ? sectionModel.text("medications") : null
                    onPrimaryContainerStyle: true
                    textColor: ThemeHelpers.onPrimaryContainer
                }
            }
            // A practice form: one input per field.
            Repeater {
                model: sectionModel.custom ? sectionModel.editFields : []
                delegate: Loader {
                    required property var modelData
                    width: parent.width
                    readonly property string type: modelData.type
                    sourceComponent: type === "info" ? infoInput
                        : type === "yesno" ? yesNoInput
                        : type === "date" ? dateInput
                        : type === "select" && modelData.usesValue ? selectInput
                        : type === "multiselect" && modelData.options.length > 0 ? multiInput
                        : textInput
                    property var field: modelData
                }
            }
            Row {
                visible: !root.managed
                spacing: 8
                ButtonOutlined {
                    label: "Abbrechen"
                    pressAction: root.saving ? null : () => root.exitEdit()
                }
                ButtonPrimary {
                    label: "Speichern"
                    pressAction: root.saving ? null : () => root.save()
                }
            }
        }
    }

    Component {
        id: infoInput
        TextBodyMedium {
            property var field: parent && parent.field ? parent.field : ({ key: "", label: "", type: "", options: [] })
            text: field.label
            color: ThemeHelpers.onPrimaryContainer
        }
    }
    Component {
        id: yesNoInput
        Item {
            property var field: parent && parent.field ? parent.field : ({ key: "", label: "", type: "", options: [] })
            objectName: "anamneseInput_" + field.key
            height: Math.max(yesNoLabel.implicitHeight, yesNoSwitch.implicitHeight)
            TextBodyMedium {
                id: yesNoLabel
                anchors.left: parent.left
                anchors.right: yesNoSwitch.left
                anchors.verticalCenter: parent.verticalCenter
                text: field.label
                color: ThemeHelpers.onPrimaryContainer
            }
            SwitchDefault {
                id: yesNoSwitch
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: sectionModel.editFields.length >= 0 && sectionModel.editValue(field.key) === true
                changedAction: v => sectionModel.setEditValue(field.key, v)
            }
        }
    }
    Component {
        id: dateInput
        FieldDate {
            property var field: parent && parent.field ? parent.field : ({ key: "", label: "", type: "", options: [] })
            objectName: "anamneseInput_" + field.key
            label: field.label
            value: sectionModel.editFields.length >= 0 ? sectionModel.editDate(field.key) : null
            latestDate: new Date(2100, 0, 1)
            changedAction: v => sectionModel.setEditDate(field.key, v)
        }
    }
    Component {
        id: selectInput
        FieldDropDown {
            property var field: parent && parent.field ? parent.field : ({ key: "", label: "", type: "", options: [] })
            objectName: "anamneseInput_" + field.key
            label: field.label
            items: field.options
            value: sectionModel.editFields.length >= 0 && sectionModel.editValue(field.key) ? sectionModel.editValue(field.key) : null
            changedAction: v => sectionModel.setEditValue(field.key, v)
        }
    }
    Component {
        id: multiInput
        FieldDropDownMultiSelect {
            property var field: parent && parent.field ? parent.field : ({ key: "", label: "", type: "", options: [] })
            objectName: "anamneseInput_" + field.key
            label: field.label
            items: field.options
            selectedValues: sectionModel.editFields.length >= 0 ? sectionModel.editList(field.key) : []
            changedAction: list => sectionModel.setEditValue(field.key, list)
        }
    }
    Component {
        id: textInput
        FieldText {
            property var field: parent && parent.field ? parent.field : ({ key: "", label: "", type: "", options: [] })
            objectName: "anamneseInput_" + field.key
            label: field.label
            multiline: field.type === "textarea"
            maxLines: field.type === "textarea" ? 4 : 1
            keyboardType: field.type === "number" ? Qt.ImhDigitsOnly : Qt.ImhNone
            controller: sectionModel.editing ? sectionModel.text(field.key) : null
            onPrimaryContainerStyle: true
            textColor: ThemeHelpers.onPrimaryContainer
        }
    }
}
