import QtQuick
import QtQuick.Layouts
import Halvex

// Choose one value of any kind from a list, in a drop-down menu; with readMode the read
// presentation of the chosen value. The owner keeps the value: a pick goes to changedAction and
// shows once the owner passes it back.
Item {
    id: root
    objectName: "fieldDropDown"

    required property string label
    property var items: []
    property var value: null
    // function(value) → text.
    property var itemLabel: function(v) { return v === null || v === undefined ? "" : String(v) }
    // function(value): the value the user picks.
    property var changedAction: null
    property bool readMode: false
    property bool highlightWhenEmpty: false
    property bool onDark: false
    // Read presentation: function() called on a double tap.
    property var doubleTapAction: null

    readonly property bool hasValue: value !== null && value !== undefined
    readonly property bool showsHighlight: highlightWhenEmpty && !hasValue
    readonly property string valueText: hasValue ? String(itemLabel(value)) : ""
    readonly property color c: onDark ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer
    readonly property bool menuOpen: menu.opened
    readonly property alias menu: menu
    readonly property alias underline: underlineRect
    readonly property alias labelItem: editLabel

    activeFocusOnTab: !readMode
    implicitWidth: 280
    implicitHeight: readMode ? readColumn.implicitHeight : editBox.implicitHeight

    function openMenu() {
        if (readMode || menu.opened) return
        let current = -1
        for (let i = 0; i < items.length; ++i) if (items[i] === value) current = i
        menu.highlightIndex = current
        menu.open()
    }
    function _choose(index) {
        menu.close()
        if (index >= 0 && index < items.length && typeof changedAction === "function") changedAction(items[index])
    }
    Keys.onPressed: (event) => {
        if (menu.opened) {
            menu.handleKey(event)
            return
        }
        if (readMode) return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Down) {
            openMenu()
            event.accepted = true
        }
    }

    // ---- Edit presentation

    Item {
        id: editBox
        visible: !root.readMode
        width: parent.width
        implicitHeight: 18 + 32 + 6
        readonly property bool floating: root.hasValue || root.activeFocus || root.menuOpen

        RequiredFieldLabel {
            id: editLabel
            objectName: "fieldLabel"
            label: root.label
            required: false
            textStyle: ThemeHelpers.bodyLarge
            pixelSize: editBox.floating ? 12 : 16
            color: root.showsHighlight && !editBox.floating ? ThemeHelpers.error
                   : editBox.floating ? root.c : ThemeHelpers.withAlpha(root.c, 0.85)
            y: editBox.floating ? 0 : 18 + (32 - height) / 2
        }
        TextBodyLarge {
            objectName: "valueText"
            y: 18
            height: 32
            anchors.left: parent.left
            anchors.right: arrow.left
            anchors.rightMargin: 8
            text: root.valueText
            color: root.c
            verticalAlignment: Text.AlignVCenter
            maxLines: 1
        }
        Icon {
            id: arrow
            y: 18 + 4
            anchors.right: parent.right
            codePoint: FormIcons.ArrowDropDown
            size: 24
            color: ThemeHelpers.withAlpha(root.c, 0.7)
        }
        Rectangle {
            id: underlineRect
            objectName: "underline"
            readonly property bool focused: root.activeFocus || root.menuOpen
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: focused || root.showsHighlight ? 2 : 1
            color: root.showsHighlight ? ThemeHelpers.error
                   : focused ? (root.onDark ? root.c : ThemeHelpers.primaryColor)
                   : (root.onDark ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.4) : ThemeHelpers.secondaryColor)
        }
        MouseArea {
            objectName: "tapArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.forceActiveFocus()
                if (root.menuOpen) root.menu.close()
                else root.openMenu()
            }
        }
        FieldMenuPopup {
            id: menu
            objectName: "dropDownMenu"
            cornerRadius: 32
            labels: root.items.map(v => String(root.itemLabel(v)))
            onChosen: (index) => root._choose(index)
        }
    }

    // ---- Read presentation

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
            color: root.onDark ? root.c : ThemeHelpers.onSurface
            opacity: 0.7
        }
        TextEdit {
            objectName: "readValue"
            Layout.fillWidth: true
            text: root.valueText !== "" ? root.valueText : "-"
            readOnly: true
            selectByMouse: root.doubleTapAction === null
            activeFocusOnPress: false
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            color: root.onDark ? root.c : ThemeHelpers.onSurface
            selectionColor: ThemeHelpers.secondaryColor
            wrapMode: TextEdit.Wrap
            TapHandler {
                enabled: typeof root.doubleTapAction === "function"
                onDoubleTapped: root.doubleTapAction()
            }
        }
    }
}
