import QtQuick

// Reports its child's size after each layout in which it changed (the first layout always reports).
Item {
    id: root
    default property alias content: holder.data
    property real reportedWidth: -1
    property real reportedHeight: -1
    signal measured(real width, real height)

    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null
    implicitWidth: child ? child.width : 0
    implicitHeight: child ? child.height : 0

    function check() {
        if (!child) return
        if (child.width === reportedWidth && child.height === reportedHeight) return
        reportedWidth = child.width
        reportedHeight = child.height
        measured(reportedWidth, reportedHeight)
    }
    Connections {
        target: root.child
        function onWidthChanged() { Qt.callLater(root.check) }
        function onHeightChanged() { Qt.callLater(root.check) }
    }
    onChildChanged: Qt.callLater(check)
    Item {
        id: holder
        width: root.width
        height: root.height
    }
}
