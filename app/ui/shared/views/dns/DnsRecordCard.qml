import QtQuick
import Halvex

// One DNS record to enter at the domain's DNS provider: type (upper case), name, value and, when it has
// one, priority, each with a copy button. On a dark dialog by default; onLightBackground for light
// surfaces (the setup wizard).
Rectangle {
    id: root
    objectName: "dnsRecordCard"

    // A map of text: "type", "name", "value", "priority".
    property var record: ({})
    property bool onLightBackground: false

    readonly property color ink: onLightBackground ? Qt.rgba(0, 0, 0, 0.87) : ThemeHelpers.onPrimary
    readonly property string priority: text("priority")

    function text(key) {
        const v = record ? record[key] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    width: parent ? parent.width : implicitWidth
    implicitWidth: 360
    implicitHeight: rows.implicitHeight + 32
    radius: 8
    color: onLightBackground ? ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.08)
                             : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08)

    // A row of label, selectable value and copy button; left out without a value.
    component CopyableField: Item {
        id: field
        property string label: ""
        property string value: ""
        objectName: "dnsField_" + label
        visible: value !== ""
        width: parent ? parent.width : 0
        height: visible ? Math.max(valueText.implicitHeight, 28) : 0

        TextBodySmall {
            id: labelText
            width: 74
            anchors.verticalCenter: parent.verticalCenter
            text: field.label + ":"
            font.bold: true
            color: root.ink
        }
        TextEdit {
            id: valueText
            objectName: "dnsValue"
            anchors { left: labelText.right; leftMargin: 8; right: copy.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: field.value
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 12
            color: root.ink
        }
        TooltipDefault {
            id: copy
            objectName: "dnsCopy_" + field.label
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 28
            height: 28
            message: field.label + " kopieren"
            Item {
                Icon {
                    anchors.centerIn: parent
                    codePoint: 0xE14D
                    size: 16
                    color: ThemeHelpers.withAlpha(root.ink, 0.75)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        FieldRules.copyToClipboard(field.value)
                        Toasts.logInfo(root, field.label + " kopiert.")
                    }
                }
            }
        }
    }

    Column {
        id: rows
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 4
        CopyableField { label: "Typ"; value: root.text("type").toUpperCase() }
        CopyableField { label: "Name"; value: root.text("name") }
        CopyableField { label: "Wert"; value: root.text("value") }
        CopyableField { label: "Priorität"; value: root.priority === "null" ? "" : root.priority }
    }
}
