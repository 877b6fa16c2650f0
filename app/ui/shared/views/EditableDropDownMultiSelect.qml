import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls
import Halvex

// A read-then-edit line with the owner's summary of the chosen values; a tap drops a check-box list
// down under the line that reports every tick at once (toggleAction) and closes only by a tap
// outside it.
Item {
    id: root
    objectName: "editableDropDownMultiSelect"

    required property int icon
    property real iconInset: 0
    property var selectedValues: []
    property string summaryText: ""
    property var items: []
    property var itemLabel: function(v) { return String(v) }
    // function(value, chosen).
    property var toggleAction: null

    readonly property bool listOpen: list.opened
    readonly property alias list: list
    readonly property Item content: listContent.item

    implicitWidth: 320
    implicitHeight: line.implicitHeight

    function showDropdownDialog() {
        if (width <= 0 || height <= 0) return
        const p = root.mapToItem(list.parent, 0, 0)
        list.x = p.x
        list.y = p.y + root.height + 4
        list.width = root.width
        list.open()
    }

    TextController { id: lineText; text: root.summaryText }

    EditableTextField {
        id: line
        objectName: "summaryLine"
        width: parent.width
        icon: root.icon
        iconInset: root.iconInset
        controller: lineText
        editIcon: FormIcons.ArrowDown
        tapAction: function() { root.showDropdownDialog() }
    }

    Popup {
        id: list
        objectName: "toggleList"
        parent: Overlay.overlay
        modal: true
        dim: false
        focus: true
        padding: 0
        topPadding: 8
        bottomPadding: 8
        closePolicy: Popup.CloseOnPressOutside
        background: Rectangle {
            color: ThemeHelpers.primaryContainer
            radius: 16
            border.color: ThemeHelpers.withAlpha("black", 0.12)
            border.width: 1
        }
        // A new list with each opening, started from the values chosen then.
        contentItem: Loader {
            id: listContent
            active: list.opened || list.visible
            sourceComponent: MultiSelectDialogContent {
                width: list.width
                items: root.items
                selectedValues: root.selectedValues
                itemLabel: root.itemLabel
                toggleAction: root.toggleAction
            }
        }
    }
}
