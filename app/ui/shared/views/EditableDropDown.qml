import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls
import Halvex

// A read-then-edit line showing the chosen value; a tap drops the choices down under the line.
// Without a value it shows the placeholder in a rounded box. A pick goes to changedAction.
Item {
    id: root
    objectName: "editableDropDown"

    required property int icon
    property var value: null
    property string placeholder: ""
    property var items: []
    property var itemLabel: function(v) { return String(v) }
    // function(value).
    property var changedAction: null

    readonly property bool hasValue: value !== null && value !== undefined
    readonly property bool listOpen: list.opened
    readonly property alias list: list

    implicitWidth: 320
    implicitHeight: hasValue ? line.implicitHeight : emptyRow.implicitHeight

    function showDropdownDialog() {
        if (width <= 0 || height <= 0) return
        const p = root.mapToItem(list.parent, 0, 0)
        list.x = p.x
        list.y = p.y + root.height + 4
        list.width = root.width
        list.open()
    }

    TextController { id: lineText; text: root.hasValue ? String(root.itemLabel(root.value)) : "" }

    EditableTextField {
        id: line
        objectName: "valueLine"
        visible: root.hasValue
        width: parent.width
        icon: root.icon
        controller: lineText
        editIcon: FormIcons.ArrowDown
        tapAction: function() { root.showDropdownDialog() }
    }

    Row {
        id: emptyRow
        objectName: "placeholderRow"
        visible: !root.hasValue
        width: parent.width
        Item { width: 8; height: 1 }
        Icon {
            codePoint: root.icon
            size: 24
            color: ThemeHelpers.onSecondary
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 8; height: 1 }
        Rectangle {
            id: box
            objectName: "placeholderBox"
            width: Math.max(0, emptyRow.width - 8 - 24 - 8 - 52)
            implicitHeight: boxRow.implicitHeight + 12 + 12
            height: implicitHeight
            radius: 32
            color: ThemeHelpers.primaryContainer
            Row {
                id: boxRow
                x: 8
                y: 12
                width: box.width - 8 - 12
                Item { width: 8; height: 1 }
                TextBodyLarge {
                    width: boxRow.width - 8 - 8 - 24
                    text: root.placeholder
                    color: ThemeHelpers.onSecondaryContainer
                    maxLines: 1
                    wrapMode: Text.NoWrap
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item { width: 8; height: 1 }
                Icon {
                    codePoint: FormIcons.ArrowDown
                    size: 24
                    color: ThemeHelpers.onSecondaryContainer
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.showDropdownDialog()
            }
        }
        Item { width: 52; height: 1 }
    }

    Popup {
        id: list
        objectName: "dropDownList"
        parent: Overlay.overlay
        modal: true
        dim: false
        focus: true
        padding: 0
        topPadding: 8
        bottomPadding: 8
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: ThemeHelpers.primaryContainer
            radius: 16
            border.color: ThemeHelpers.withAlpha("black", 0.12)
            border.width: 1
        }
        contentItem: Column {
            Repeater {
                model: root.items
                Rectangle {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "choice_" + index
                    width: list.width
                    height: 44
                    color: entryMouse.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.08) : "transparent"
                    TextBodyLarge {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(root.itemLabel(entry.modelData))
                        color: ThemeHelpers.onPrimaryContainer
                        maxLines: 1
                        wrapMode: Text.NoWrap
                    }
                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            list.close()
                            if (typeof root.changedAction === "function") root.changedAction(root.items[entry.index])
                        }
                    }
                }
            }
        }
    }
}
