import QtQuick
import Halvex

// Shows its child and keeps the screen awake while the device is a tablet, which on a desktop it
// never is.
Item {
    id: root
    default property alias content: holder.data
    readonly property bool keepsAwake: ScreenShape.isTablet(root)
    Item {
        id: holder
        anchors.fill: parent
    }
}
