import QtQuick
import Halvex

// A read-only look at one choice or yes/no field as patients will see it; pointer input is ignored.
Item {
    id: root
    objectName: "anamnesisFieldPreview"
    // {id, label, type, required, options}
    property var field: ({})
    readonly property string caption: ((field.label || "").trim() === "" ? "…" : field.label.trim()) + (field.required ? " *" : "")
    readonly property var options: field.options || []
    readonly property string noOptions: "Noch keine Optionen — eine pro Zeile eintragen."

    implicitHeight: content.implicitHeight
    enabled: false

    Loader {
        id: content
        width: parent.width
        sourceComponent: root.field.type === "yesno" ? yesNo : root.field.type === "select" ? select
                       : root.field.type === "multiselect" ? multi : null
    }
    Component {
        id: yesNo
        Item {
            width: parent ? parent.width : 0
            implicitHeight: Math.max(yesNoCaption.implicitHeight, segments.implicitHeight)
            TextBodyLarge {
                id: yesNoCaption
                objectName: "fieldPreviewCaption"
                anchors { left: parent.left; right: segments.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                wrapMode: Text.WordWrap
                text: root.caption
                color: ThemeHelpers.onPrimaryContainer
            }
            YesNoSegmented { id: segments; anchors { right: parent.right; verticalCenter: parent.verticalCenter } }
        }
    }
    Component {
        id: select
        Column {
            width: parent ? parent.width : 0
            spacing: 4
            TextBodyLarge {
                objectName: "fieldPreviewCaption"
                width: parent.width
                wrapMode: Text.WordWrap
                text: root.caption
                color: ThemeHelpers.onPrimaryContainer
            }
            Repeater {
                model: root.options
                ChoiceCheckTile { required property string modelData; width: parent.width; title: modelData }
            }
            TextBodySmall {
                objectName: "fieldPreviewNoOptions"
                visible: root.options.length === 0
                text: root.noOptions
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
            }
        }
    }
    Component {
        id: multi
        Column {
            width: parent ? parent.width : 0
            spacing: 4
            ChipsRow {
                objectName: "fieldPreviewChips"
                visible: root.options.length > 0
                width: parent.width
                label: root.caption
                options: root.options
            }
            TextBodyLarge {
                objectName: "fieldPreviewCaption"
                visible: root.options.length === 0
                text: root.caption
                color: ThemeHelpers.onPrimaryContainer
            }
            TextBodySmall {
                objectName: "fieldPreviewNoOptions"
                visible: root.options.length === 0
                text: root.noOptions
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
            }
        }
    }
}
