import QtQuick

// Keeps its child clear of the system's screen insets on the left, top and
// right, never at the bottom; keepTop off lets it reach the top edge. Desktop windows have no insets; a platform with them sets the values.
Item {
    id: root
    property bool keepTop: true
    property real insetLeft: 0
    property real insetTop: 0
    property real insetRight: 0
    default property alias content: inner.data
    implicitWidth: inner.childrenRect.width + insetLeft + insetRight
    implicitHeight: inner.childrenRect.height + (keepTop ? insetTop : 0)

    Item {
        id: inner
        x: root.insetLeft
        y: root.keepTop ? root.insetTop : 0
        width: Math.max(0, root.width - root.insetLeft - root.insetRight)
        height: Math.max(0, root.height - y)
    }
}
