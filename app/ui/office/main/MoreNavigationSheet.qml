import QtQuick
import QtQuick.Window
import Halvex

// The "Mehr" sheet: a modal sheet from the bottom, as tall as its rows (at most 85 % of the window),
// one row per overflow item. A row closes the sheet and activates its tab; tapping beside it or Escape
// only closes it, and the focus goes back where it was.
FocusScope {
    id: root
    objectName: "moreNavigationSheet"
    property var overflowItems: []
    property var badges: ({})
    property int activeIndex: 0
    property int startIndex: 0
    readonly property bool opened: visible

    signal activateTab(int index)
    signal closed()

    // What had the focus before the sheet took it.
    property Item _focusBefore: null

    function open(startIndex, overflowItems) {
        root.startIndex = startIndex
        root.overflowItems = overflowItems
        visible = true
        _focusBefore = Window.activeFocusItem
        forceActiveFocus()
    }
    function close() {
        if (!visible) return
        visible = false
        focus = false
        if (_focusBefore) _focusBefore.forceActiveFocus()
        _focusBefore = null
        closed()
    }

    Keys.onEscapePressed: event => {
        close()
        event.accepted = true
    }
    function choose(position) {
        close()
        activateTab(startIndex + position)
    }

    visible: false
    z: 100

    // A modal sheet: no one-time hint above it while it is open.
    HintBlocker { active: root.opened }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent; onClicked: root.close() }
    }

    Rectangle {
        id: sheet
        objectName: "moreSheetCard"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.leftMargin: Math.max(0, (parent.width - 640) / 2)
        anchors.rightMargin: anchors.leftMargin
        height: Math.min(parent.height * 0.85, column.implicitHeight + 24)
        radius: 24
        color: ThemeHelpers.primaryColor
        MouseArea { anchors.fill: parent }
        Flickable {
            anchors { fill: parent; topMargin: 16 }
            contentHeight: column.implicitHeight
            clip: true
            Column {
                id: column
                width: parent.width
                TextTitleLarge {
                    x: 24
                    width: parent.width - 48
                    text: "Mehr"
                    color: ThemeHelpers.onPrimary
                    bottomPadding: 8
                }
                Repeater {
                    model: root.overflowItems
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        required property int index
                        readonly property bool selected: root.startIndex + index === root.activeIndex
                        objectName: "moreRow_" + modelData.type
                        width: column.width
                        height: 56
                        color: selected ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                        NavigationBadge {
                            id: rowIcon
                            x: 24
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            badge: root.badges[row.modelData.type] || null
                            Icon { codePoint: row.modelData.icon; size: 24; color: ThemeHelpers.onPrimary }
                        }
                        TextBodyLarge {
                            objectName: "moreRowLabel"
                            anchors { left: rowIcon.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
                            text: row.modelData.label
                            color: ThemeHelpers.onPrimary
                            fontWeight: row.selected ? 600 : 400
                        }
                        TapHandler { onTapped: root.choose(row.index) }
                    }
                }
                Item { width: 1; height: 8 }
            }
        }
    }
}
