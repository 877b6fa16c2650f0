import QtQuick
import Halvex

// Shows its child and, over it, the lock screen, the PIN prompt or the questionnaire lock as the lock
// state demands. Until the app lock exists the device is never locked.
Item {
    id: root
    default property alias content: holder.data
    property bool locked: false
    Item {
        id: holder
        anchors.fill: parent
    }
}
