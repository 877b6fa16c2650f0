import QtQuick
import Halvex

// One field in the form editor, as part of its section's card: the card's header when the field starts
// its section, then label (or info text), move and delete, kind, section, required, options and the
// look of a choice. It is kept while the texts change, so typing never loses the cursor.
Section {
    id: root
    property AnamnesisFormEditorViewModel editor: null
    property AnamnesisFieldDraft draft: null
    property int position: 0

    readonly property var run: editor && editor.revision >= 0 ? editor.sectionOf(position) : ({ title: "", start: true, end: true })
    readonly property bool last: editor ? position === editor.draftCount - 1 : true

    objectName: "anamnesisFieldEditor_" + position
    title: run.start ? run.title : ""
    color: "white"
    roundTop: run.start
    roundBottom: run.end
    leftPadding: 16
    rightPadding: 16
    topPadding: run.start ? 16 : 0
    bottomPadding: run.end ? 16 : 0

    Column {
        width: parent.width
        spacing: 8
        // Space between two sections; a thin line between fields of one.
        Item {
            visible: !root.run.start
            width: parent.width
            height: visible ? 17 : 0
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.14)
            }
        }
        Item {
            width: parent.width
            height: Math.max(labelField.visible ? labelField.implicitHeight : infoField.implicitHeight, 48)
            FieldText {
                id: labelField
                objectName: "anamnesisFieldLabel"
                visible: root.draft && !root.draft.isInfo
                anchors { left: parent.left; right: buttons.left; rightMargin: 8 }
                label: "Feldbezeichnung"
                controller: root.draft ? root.draft.label : null
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
            }
            FieldText {
                id: infoField
                objectName: "anamnesisFieldInfo"
                visible: root.draft && root.draft.isInfo
                anchors { left: parent.left; right: buttons.left; rightMargin: 8 }
                label: "Infotext"
                multiline: true
                minLines: 2
                maxLines: 8
                controller: root.draft ? root.draft.label : null
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
            }
            Row {
                id: buttons
                anchors { right: parent.right; top: parent.top }
                TooltipDefault {
                    visible: root.position > 0
                    width: visible ? 40 : 0
                    height: 40
                    message: "Nach oben"
                    ButtonIcon {
                        objectName: "anamnesisFieldUp"
                        // "arrow_upward"
                        icon: 0xE5D8
                        color: ThemeHelpers.onPrimaryContainer
                        pressAction: () => root.editor.move(root.position, -1)
                    }
                }
                TooltipDefault {
                    visible: !root.last
                    width: visible ? 40 : 0
                    height: 40
                    message: "Nach unten"
                    ButtonIcon {
                        objectName: "anamnesisFieldDown"
                        // "arrow_downward"
                        icon: 0xE5DB
                        color: ThemeHelpers.onPrimaryContainer
                        pressAction: () => root.editor.move(root.position, 1)
                    }
                }
                TooltipDefault {
                    width: 40
                    height: 40
                    message: "Feld löschen"
                    ButtonIcon {
                        objectName: "anamnesisFieldDelete"
                        icon: Icons.Delete
                        color: ThemeHelpers.error
                        pressAction: () => root.editor.confirmRemove(root.position)
                    }
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 16
            readonly property real column: Math.max(200, (width - 32) / 3)
            FieldDropDown {
                objectName: "anamnesisFieldType"
                width: parent.column
                label: "Feldtyp"
                items: root.editor ? root.editor.fieldTypeItems.map(i => i.value) : []
                itemLabel: v => {
                    const item = root.editor ? root.editor.fieldTypeItems.find(i => i.value === v) : null
                    return item ? item.label : String(v)
                }
                value: root.draft ? root.draft.type : null
                changedAction: v => root.editor.setFieldType(root.position, v === null || v === undefined ? "text" : v)
            }
            FieldText {
                objectName: "anamnesisFieldSection"
                width: parent.column
                label: "Abschnitt (optional)"
                controller: root.draft ? root.draft.section : null
                onPrimaryContainerStyle: true
                textColor: ThemeHelpers.onPrimaryContainer
            }
            Item {
                visible: root.draft && !root.draft.isInfo
                width: parent.column
                height: 56
                TextBodyLarge {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Pflicht"
                    color: ThemeHelpers.onPrimaryContainer
                }
                SwitchDefault {
                    objectName: "anamnesisFieldRequired"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    value: root.draft ? root.draft.required : false
                    changedAction: v => root.editor.setFieldRequired(root.position, v)
                }
            }
        }
        FieldText {
            objectName: "anamnesisFieldOptions"
            visible: root.draft && root.draft.isChoice
            width: parent.width
            label: "Optionen (eine pro Zeile)"
            multiline: true
            minLines: 2
            maxLines: 6
            controller: root.draft ? root.draft.options : null
            onPrimaryContainerStyle: true
            textColor: ThemeHelpers.onPrimaryContainer
        }
        Rectangle {
            objectName: "anamnesisFieldPreviewBox"
            visible: root.draft && root.draft.hasPreview
            width: parent.width
            height: visible ? fieldPreview.implicitHeight + 24 : 0
            radius: 12
            color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.06)
            AnamnesisFieldPreview {
                id: fieldPreview
                x: 12
                y: 12
                width: parent.width - 24
                field: root.editor && root.editor.revision >= 0 ? root.editor.previewField(root.position) : ({})
            }
        }
    }
}
