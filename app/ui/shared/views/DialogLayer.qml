import QtQuick
import Halvex

// The place where modal dialogs open: place it over the whole window content (above the pages,
// below the toast overlay). While it exists it is the host of DialogHost.
Item {
    id: root
    objectName: "dialogLayer"
    anchors.fill: parent
    z: 900

    Component.onCompleted: DialogHost.host = root
    Component.onDestruction: if (DialogHost.host === root) DialogHost.host = null
}
