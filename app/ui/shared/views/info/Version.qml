import QtQuick
import Halvex

// "Version: x.y.z", centred; nothing until the package information has arrived, and nothing when it
// cannot be read.
Item {
    id: root
    property string version: lookup.version
    implicitHeight: version !== "" ? line.implicitHeight : 0
    VersionLookup { id: lookup }
    TextBodyMedium {
        id: line
        objectName: "versionLine"
        visible: root.version !== ""
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "Version: " + root.version
        color: ThemeHelpers.onPrimary
    }
}
