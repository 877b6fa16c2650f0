import QtQuick

// A fixed padding box around its one child: as large as the child plus the insets; a child that
// binds its width to the box's gets the width inside the insets.
Item {
    id: root
    property real padLeft: 0
    property real padTop: 0
    property real padRight: 0
    property real padBottom: 0
    default property alias content: inner.data
    readonly property real innerWidth: Math.max(0, width - padLeft - padRight)
    readonly property real innerHeight: Math.max(0, height - padTop - padBottom)

    implicitWidth: inner.childrenRect.width + padLeft + padRight
    implicitHeight: inner.childrenRect.height + padTop + padBottom

    Item {
        id: inner
        x: root.padLeft
        y: root.padTop
        width: root.innerWidth
        height: root.innerHeight
    }
}
