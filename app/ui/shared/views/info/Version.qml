import QtQuick
import Halvex

// "Version: x.y.z", centred; nothing while the version is not known or cannot be read.
Item {
    id: root
    property string version: BrandInfo.version
    implicitHeight: version !== "" ? line.implicitHeight : 0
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
