import QtQuick
import Halvex

// Shows its child unchanged and keeps the screen awake while the device is a tablet. The answer is
// asked again whenever the size changes; only a changed answer switches (the first one always does).
Item {
    id: root
    default property alias content: holder.data
    property var lastTabletAnswer: undefined
    readonly property bool keepsAwake: lastTabletAnswer === true

    function evaluate() {
        const tablet = ScreenShape.isTablet(root)
        if (tablet === lastTabletAnswer) return
        lastTabletAnswer = tablet
        ScreenWakeLock.setKeepAwake(tablet)
    }
    Component.onCompleted: evaluate()
    onWidthChanged: if (lastTabletAnswer !== undefined) evaluate()
    onHeightChanged: if (lastTabletAnswer !== undefined) evaluate()

    Item {
        id: holder
        anchors.fill: parent
    }
}
