import QtQuick
import Halvex

// Two form fields side by side (half the width each, 16 apart, aligned at their tops), or one
// above the other (8 apart, full width) when the window is narrower than 600 logical pixels.
// Without rightField, leftField alone at full width.
Item {
    id: root
    objectName: "fieldPairRow"
    property Item leftField: null
    property Item rightField: null
    // The window's width; the pair stacks below 600.
    property real windowWidth: Window.width

    readonly property bool stacked: rightField !== null && windowWidth < 600

    implicitWidth: 400
    implicitHeight: {
        const l = leftField ? leftField.implicitHeight : 0
        const r = rightField ? rightField.implicitHeight : 0
        if (rightField === null) return l
        return stacked ? l + 8 + r : Math.max(l, r)
    }

    function place() {
        if (leftField) {
            leftField.parent = root
            leftField.x = 0
            leftField.y = 0
            leftField.width = Qt.binding(() => root.rightField === null || root.stacked ? root.width : (root.width - 16) / 2)
            leftField.height = Qt.binding(() => root.leftField ? root.leftField.implicitHeight : 0)
        }
        if (rightField) {
            rightField.parent = root
            rightField.x = Qt.binding(() => root.stacked ? 0 : (root.width - 16) / 2 + 16)
            rightField.y = Qt.binding(() => root.stacked && root.leftField ? root.leftField.implicitHeight + 8 : 0)
            rightField.width = Qt.binding(() => root.stacked ? root.width : (root.width - 16) / 2)
            rightField.height = Qt.binding(() => root.rightField ? root.rightField.implicitHeight : 0)
        }
    }
    onLeftFieldChanged: place()
    onRightFieldChanged: place()
    Component.onCompleted: place()
}
