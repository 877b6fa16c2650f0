import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The menu of the drop-down fields: one entry per label under its field, in the secondary colour,
// with the arrow keys, Enter and Escape. `chosen(index)` reports a pick; the field closes the menu.
Popup {
    id: root
    property var labels: []
    property real cornerRadius: 32
    property int highlightIndex: -1
    readonly property alias list: list
    signal chosen(int index)

    y: parent ? parent.height : 0
    width: parent ? parent.width : 200
    padding: 0
    topPadding: 6
    bottomPadding: 6
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    background: Rectangle {
        color: ThemeHelpers.secondaryColor
        radius: root.cornerRadius
        border.color: ThemeHelpers.withAlpha("black", 0.12)
        border.width: 1
    }
    contentItem: ListView {
        id: list
        objectName: "menuList"
        implicitHeight: Math.min(contentHeight, 320)
        clip: true
        model: root.labels
        currentIndex: root.highlightIndex
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        delegate: Rectangle {
            id: entry
            required property string modelData
            required property int index
            objectName: "menuEntry_" + index
            width: ListView.view.width
            height: 44
            color: index === root.highlightIndex || entryMouse.containsMouse ? ThemeHelpers.withAlpha("white", 0.12) : "transparent"
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: entry.modelData
                color: "white"
                font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                elide: Text.ElideRight
            }
            MouseArea {
                id: entryMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.chosen(entry.index)
            }
        }
        Keys.onPressed: (event) => root.handleKey(event)
    }
    // Up, Down, Enter and Space while the menu is open (also forwarded by its field).
    function handleKey(event) {
            const n = root.labels.length
            if (n === 0) return
            switch (event.key) {
            case Qt.Key_Down: root.highlightIndex = (root.highlightIndex + 1) % n; event.accepted = true; break
            case Qt.Key_Up: root.highlightIndex = (root.highlightIndex - 1 + n) % n; event.accepted = true; break
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space:
                if (root.highlightIndex >= 0) root.chosen(root.highlightIndex)
                event.accepted = true
                break
            default: break
            }
            if (event.accepted) list.positionViewAtIndex(Math.max(0, root.highlightIndex), ListView.Contain)
    }
    onOpened: Qt.callLater(() => { if (root.opened) list.forceActiveFocus() })
}
