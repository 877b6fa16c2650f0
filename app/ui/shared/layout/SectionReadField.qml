import QtQuick
import Halvex

// A read-only field of a detail section: the label and the value as selectable text; without a value
// (empty after trimming) a placeholder with an add icon that opens the field's editor on a tap and
// focuses its input (focusTarget, an item with forceActiveFocus()) 80 ms later.
Item {
    id: root
    property string label: ""
    property string value: ""
    property var tapAction: null
    property var focusTarget: null
    property string placeholder: "Hinzufügen"
    readonly property bool hasValue: value.trim() !== ""
    readonly property color labelColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.6)

    implicitWidth: content.item ? content.item.implicitWidth : 0
    implicitHeight: content.item ? content.item.implicitHeight : 8
    width: parent ? parent.width : implicitWidth

    // The filled field or the empty one: only the one shown is made.
    Loader {
        id: content
        width: root.width
        height: root.height
        sourceComponent: root.hasValue ? filledField : emptyField
    }
    Component {
        id: filledField
        Item {
            implicitWidth: filledColumn.implicitWidth
            implicitHeight: filledColumn.implicitHeight + 8
            Column {
                id: filledColumn
                y: 4
                width: parent.width
                spacing: 2
                TextBodyMedium {
                    objectName: "readFieldLabel"
                    width: parent.width
                    text: root.label
                    color: root.labelColor
                }
                ReadOnlyText {
                    objectName: "readFieldValue"
                    width: parent.width
                    text: root.value
                    font: ThemeHelpers.styledFont(ThemeHelpers.titleMedium)
                    color: ThemeHelpers.onPrimary
                }
            }
        }
    }
    // The ink under the label and the placeholder (neither takes pointer events), the tap area over them.
    Component {
        id: emptyField
        Rectangle {
            objectName: "readFieldInk"
            implicitWidth: emptyColumn.implicitWidth
            implicitHeight: emptyColumn.implicitHeight + 8
            radius: 16
            color: placeholderArea.pressed ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
                   : placeholderArea.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.06) : "transparent"
            Column {
                id: emptyColumn
                y: 4
                width: parent.width
                spacing: 2
                TextBodyMedium {
                    objectName: "readFieldLabel"
                    width: parent.width
                    text: root.label
                    color: root.labelColor
                }
                Row {
                    objectName: "readFieldPlaceholder"
                    spacing: 4
                    VamorIcon { codePoint: Icons.Plus; size: 18; color: root.labelColor; anchors.verticalCenter: parent.verticalCenter }
                    TextTitleMedium { text: root.placeholder; italic: true; color: root.labelColor }
                }
            }
            MouseArea {
                id: placeholderArea
                objectName: "readFieldTapArea"
                anchors.fill: parent
                enabled: root.tapAction !== null
                hoverEnabled: enabled
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: {
                    root.tapAction()
                    if (root.focusTarget) focusTimer.restart()
                }
            }
            Timer {
                id: focusTimer
                interval: 80
                onTriggered: if (root.focusTarget) root.focusTarget.forceActiveFocus()
            }
        }
    }
}
