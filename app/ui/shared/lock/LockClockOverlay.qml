import QtQuick
import Halvex

// Covers the lock screen of a tablet with a large clock after 60 s without touch; a touch brings the
// tiles back. Desktops never show it.
Item {
    id: root
    default property alias content: holder.data
    property bool clockShown: false
    property date now: new Date(SelectionRules.nowMs())

    function dismiss() {
        tick.stop()
        clockShown = false
        idle.restart()
    }

    Item {
        id: holder
        anchors.fill: parent
    }
    // Sees every press on the covered view without taking it.
    MouseArea {
        anchors.fill: parent
        propagateComposedEvents: true
        onPressed: mouse => {
            root.dismiss()
            mouse.accepted = false
        }
    }
    Timer {
        id: idle
        interval: 60000
        running: true
        onTriggered: {
            if (!ScreenShape.isTablet(root)) return
            root.now = new Date(SelectionRules.nowMs())
            root.clockShown = true
            tick.start()
        }
    }
    Timer {
        id: tick
        interval: 1000
        repeat: true
        onTriggered: root.now = new Date(SelectionRules.nowMs())
    }

    Rectangle {
        objectName: "lockClock"
        anchors.fill: parent
        visible: root.clockShown
        color: Qt.rgba(0, 0, 0, 0.75)
        MouseArea {
            anchors.fill: parent
            onClicked: root.dismiss()
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 16
            Text {
                id: time
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Qt.formatTime(root.now, "HH:mm")
                font.pixelSize: 240
                font.weight: 200
                lineHeight: 1.0
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 24
                color: ThemeHelpers.onPrimary
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(time.contentWidth, parent.width)
                height: 4
                radius: 2
                color: ThemeHelpers.primaryColor
            }
            TextTitleMedium {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Qt.locale("de_DE").toString(root.now, "dddd, d. MMMM yyyy")
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }
}
