import QtQuick
import Halvex

// The application with the caption bar in the top-right corner above every layer of it. Only the bar
// takes the pointer; the rest stays reachable.
Item {
    id: root
    default property alias content: holder.data
    readonly property alias captionBar: bar

    Item {
        id: holder
        anchors.fill: parent
    }
    WindowCaptionBar {
        id: bar
        objectName: "windowCaptionBar"
        anchors { top: parent.top; right: parent.right }
        z: 1000
    }
}
