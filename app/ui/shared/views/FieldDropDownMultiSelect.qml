import QtQuick
import QtQuick.Layouts
import Halvex

// Choose several values: the field shows the chosen ones joined by ", " ("-" for none) and a tap
// opens the multi-select dialog with a search; its confirmed list goes to changedAction.
Item {
    id: root
    objectName: "fieldDropDownMultiSelect"

    required property string label
    property var items: []
    property var selectedValues: []
    // function(value) → text of the field.
    property var summaryLabel: function(v) { return String(v) }
    // function(value) → text of a dialog row.
    property var itemLabel: function(v) { return String(v) }
    // function(value) → further search texts; null: none.
    property var searchTerms: null
    // function(list of values).
    property var changedAction: null
    property bool readMode: false

    readonly property string summaryText: SelectionRules.summary((selectedValues || []).map(v => String(summaryLabel(v))))
    property bool dialogShowing: false
    readonly property alias underline: underlineRect

    activeFocusOnTab: !readMode
    implicitWidth: 280
    implicitHeight: readMode ? readColumn.implicitHeight : editBox.implicitHeight

    function openDialog() {
        if (readMode || dialogShowing) return
        dialogShowing = true
        DialogHost.showDialog("FieldMultiSelectDialog", {
            title: root.label,
            items: function() { return root.items },
            initialSelection: function() { return root.selectedValues || [] },
            itemLabel: root.itemLabel,
            searchTerms: root.searchTerms,
            selectionConfirmAction: function(values) {
                if (typeof root.changedAction === "function") root.changedAction(values)
            }
        }).then(function() { root.dialogShowing = false })
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            openDialog()
            event.accepted = true
        }
    }

    Item {
        id: editBox
        visible: !root.readMode
        width: parent.width
        implicitHeight: 18 + 32 + 6
        RequiredFieldLabel {
            objectName: "fieldLabel"
            label: root.label
            required: false
            textStyle: ThemeHelpers.bodyLarge
            pixelSize: 12
            color: ThemeHelpers.onPrimaryContainer
        }
        TextBodyLarge {
            objectName: "valueText"
            y: 18
            height: 32
            anchors.left: parent.left
            anchors.right: arrow.left
            anchors.rightMargin: 8
            text: root.summaryText
            color: ThemeHelpers.onPrimaryContainer
            verticalAlignment: Text.AlignVCenter
            maxLines: 1
        }
        Icon {
            id: arrow
            y: 18 + 4
            anchors.right: parent.right
            codePoint: FormIcons.ArrowDropDown
            size: 24
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
        }
        Rectangle {
            id: underlineRect
            objectName: "underline"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: root.activeFocus ? 2 : 1
            color: root.activeFocus ? ThemeHelpers.primaryColor : ThemeHelpers.secondaryColor
        }
        MouseArea {
            objectName: "tapArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.openDialog()
        }
    }

    ColumnLayout {
        id: readColumn
        visible: root.readMode
        width: parent.width
        spacing: 2
        RequiredFieldLabel {
            objectName: "readLabel"
            label: root.label
            required: false
            textStyle: ThemeHelpers.bodyLarge
            pixelSize: 12
            color: ThemeHelpers.onSurface
            opacity: 0.7
        }
        TextEdit {
            objectName: "readValue"
            Layout.fillWidth: true
            text: root.summaryText
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            color: ThemeHelpers.onSurface
            selectionColor: ThemeHelpers.secondaryColor
            wrapMode: TextEdit.Wrap
        }
    }
}
