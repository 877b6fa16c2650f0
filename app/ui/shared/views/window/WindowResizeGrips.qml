import QtQuick

// The frameless window's edges and corners: pressing and dragging there resizes the window through the
// window manager. Thin bands along the edges, wider squares at the corners; none while the window is
// maximised or full screen.
Item {
    id: root
    objectName: "windowResizeGrips"
    property var window: Window.window
    // How far into the window the bands reach; the corners take three times that.
    property real band: 5
    readonly property bool resizable: window !== null && window.visibility !== Window.Maximized
                                      && window.visibility !== Window.FullScreen

    anchors.fill: parent
    visible: resizable

    // The window manager takes over from the first step of the pointer on, while the button is held.
    component Grip: MouseArea {
        id: grip
        required property int edges
        property int cursor: Qt.ArrowCursor
        property bool resizing: false
        objectName: "resizeGrip_" + edges
        hoverEnabled: true
        cursorShape: cursor
        onPressed: resizing = false
        onPositionChanged: {
            if (!pressed || resizing || !root.window) return
            resizing = true
            root.window.startSystemResize(grip.edges)
        }
        onReleased: resizing = false
        onCanceled: resizing = false
    }

    readonly property real corner: band * 3

    Grip { edges: Qt.TopEdge; cursor: Qt.SizeVerCursor; x: root.corner; width: root.width - 2 * root.corner; height: root.band }
    Grip { edges: Qt.BottomEdge; cursor: Qt.SizeVerCursor; x: root.corner; y: root.height - root.band; width: root.width - 2 * root.corner; height: root.band }
    Grip { edges: Qt.LeftEdge; cursor: Qt.SizeHorCursor; y: root.corner; width: root.band; height: root.height - 2 * root.corner }
    Grip { edges: Qt.RightEdge; cursor: Qt.SizeHorCursor; x: root.width - root.band; y: root.corner; width: root.band; height: root.height - 2 * root.corner }
    Grip { edges: Qt.TopEdge | Qt.LeftEdge; cursor: Qt.SizeFDiagCursor; width: root.corner; height: root.band; Grip { edges: parent.edges; cursor: parent.cursor; width: root.band; height: root.corner } }
    Grip { edges: Qt.TopEdge | Qt.RightEdge; cursor: Qt.SizeBDiagCursor; x: root.width - root.corner; width: root.corner; height: root.band; Grip { edges: parent.edges; cursor: parent.cursor; x: root.corner - root.band; width: root.band; height: root.corner } }
    Grip { edges: Qt.BottomEdge | Qt.LeftEdge; cursor: Qt.SizeBDiagCursor; y: root.height - root.band; width: root.corner; height: root.band; Grip { edges: parent.edges; cursor: parent.cursor; y: root.band - root.corner; width: root.band; height: root.corner } }
    Grip { edges: Qt.BottomEdge | Qt.RightEdge; cursor: Qt.SizeFDiagCursor; x: root.width - root.corner; y: root.height - root.band; width: root.corner; height: root.band; Grip { edges: parent.edges; cursor: parent.cursor; x: root.corner - root.band; y: root.band - root.corner; width: root.band; height: root.corner } }
}
