import QtQuick
import Halvex

// A practice's anamnesis form as answerable cards: runs of fields of one group, each a card titled by
// its group (the first run without one by the form's name or "Anamnese", later ones "Weitere Fragen").
// The caller owns the answers: text kinds edit its controllers directly, the other kinds report
// through changeAction(fieldId, value). Fields whose id is in missingIds say so; keys name a field's
// block (objectName) so that the caller can find it and scroll to it.
Column {
    id: root
    objectName: "dynamicAnamnesisSection"

    property string title: ""
    // Field maps {id, label, type, required, options, group} in form order.
    property var fields: []
    // {fieldId: TextController} for text, textarea and number.
    property var controllers: ({})
    // {fieldId: value} for the other kinds.
    property var answers: ({})
    property var changeAction: null
    property var missingIds: []
    property var keys: ({})

    readonly property var runs: AnamnesisFormRules.sections(fields, title)
    readonly property color dividerColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.14)
    readonly property color missingColor: "#C34A36"

    function answerOf(id) { return root.answers ? root.answers[id] : undefined }
    function report(id, value) { if (typeof root.changeAction === "function") root.changeAction(id, value) }

    spacing: 16

    Repeater {
        model: root.runs
        Section {
            id: card
            required property var modelData
            required property int index
            objectName: "anamnesisRun_" + index
            width: root.width
            title: modelData.title
            icon: modelData.first ? 0xE873 : 0
            color: "white"
            padding: 16
            Column {
                width: parent.width
                topPadding: 8
                Repeater {
                    model: card.modelData.fields
                    Column {
                        id: block
                        required property var modelData
                        required property int index
                        readonly property string fieldId: modelData.id
                        objectName: root.keys && root.keys[fieldId] ? root.keys[fieldId] : "anamnesisField_" + fieldId
                        width: parent.width
                        Item {
                            visible: block.index > 0
                            width: parent.width
                            height: visible ? 17 : 0
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 1
                                color: root.dividerColor
                            }
                        }
                        Loader {
                            width: parent.width
                            readonly property var field: block.modelData
                            sourceComponent: {
                                switch (block.modelData.type) {
                                case "textarea": return textareaControl
                                case "yesno": return yesNoControl
                                case "select": return selectControl
                                case "multiselect": return multiControl
                                case "number": return numberControl
                                case "date": return dateControl
                                case "info": return infoControl
                                default: return textControl
                                }
                            }
                        }
                        TextBodySmall {
                            objectName: "anamnesisMissing_" + block.fieldId
                            visible: root.missingIds.indexOf(block.fieldId) >= 0
                            width: parent.width
                            topPadding: 4
                            text: "Bitte ausfüllen — Pflichtfeld."
                            color: root.missingColor
                        }
                    }
                }
            }
        }
    }

    Component {
        id: textControl
        FieldText {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInput_" + field.id
            width: parent ? parent.width : 0
            label: AnamnesisFormRules.displayLabel(field)
            controller: root.controllers ? root.controllers[field.id] || null : null
            onPrimaryContainerStyle: true
            textColor: ThemeHelpers.onPrimaryContainer
        }
    }
    Component {
        id: textareaControl
        FieldText {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInput_" + field.id
            width: parent ? parent.width : 0
            label: AnamnesisFormRules.displayLabel(field)
            multiline: true
            minLines: 2
            maxLines: 6
            controller: root.controllers ? root.controllers[field.id] || null : null
            onPrimaryContainerStyle: true
            textColor: ThemeHelpers.onPrimaryContainer
        }
    }
    Component {
        id: numberControl
        FieldText {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInput_" + field.id
            width: parent ? parent.width : 0
            label: AnamnesisFormRules.displayLabel(field)
            keyboardType: Qt.ImhDigitsOnly
            inputFormatters: [t => t.replace(/[^0-9]/g, "")]
            controller: root.controllers ? root.controllers[field.id] || null : null
            onPrimaryContainerStyle: true
            textColor: ThemeHelpers.onPrimaryContainer
        }
    }
    Component {
        id: yesNoControl
        Item {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInput_" + field.id
            width: parent ? parent.width : 0
            height: Math.max(yesNoLabel.implicitHeight, segments.implicitHeight)
            TextBodyLarge {
                id: yesNoLabel
                anchors.left: parent.left
                anchors.right: segments.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap
                text: AnamnesisFormRules.displayLabel(field)
                color: ThemeHelpers.onPrimaryContainer
            }
            YesNoSegmented {
                id: segments
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: typeof root.answerOf(field.id) === "boolean" ? root.answerOf(field.id) : null
                changedAction: v => root.report(field.id, v)
            }
        }
    }
    Component {
        id: selectControl
        Column {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInput_" + field.id
            width: parent ? parent.width : 0
            spacing: 4
            TextBodyLarge {
                width: parent.width
                bottomPadding: 4
                wrapMode: Text.WordWrap
                text: AnamnesisFormRules.displayLabel(field)
                color: ThemeHelpers.onPrimaryContainer
            }
            Repeater {
                model: field.options
                ChoiceCheckTile {
                    required property string modelData
                    required property int index
                    objectName: "anamnesisOption_" + index
                    width: parent.width
                    title: modelData
                    selected: root.answerOf(field.id) === modelData
                    tapAction: () => root.report(field.id, selected ? null : modelData)
                }
            }
        }
    }
    Component {
        id: multiControl
        ChipsRow {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInput_" + field.id
            width: parent ? parent.width : 0
            label: AnamnesisFormRules.displayLabel(field)
            options: field.options
            selected: Array.isArray(root.answerOf(field.id)) ? root.answerOf(field.id).map(v => String(v)) : []
            toggleAction: option => {
                const current = Array.isArray(root.answerOf(field.id)) ? root.answerOf(field.id).map(v => String(v)) : []
                root.report(field.id, current.indexOf(option) >= 0 ? current.filter(v => v !== option)
                                                                  : current.concat([option]))
            }
        }
    }
    Component {
        id: dateControl
        FieldDate {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInput_" + field.id
            width: parent ? parent.width : 0
            label: AnamnesisFormRules.displayLabel(field)
            value: AnamnesisFormRules.dateOfAnswer(root.answerOf(field.id))
            latestDate: new Date(2100, 0, 1)
            changedAction: d => {
                const iso = AnamnesisFormRules.isoDateOf(d)
                root.report(field.id, iso === "" ? null : iso)
            }
            clearedAction: () => root.report(field.id, null)
        }
    }
    Component {
        id: infoControl
        TextBodyLarge {
            readonly property var field: parent && parent.field ? parent.field : ({ id: "", label: "", type: "", options: [] })
            objectName: "anamnesisInfo_" + field.id
            width: parent ? parent.width : 0
            wrapMode: Text.WordWrap
            text: field.label
            color: ThemeHelpers.onPrimaryContainer
        }
    }
}
