import QtQuick
import Halvex

// The content of a wide tile: the full name, the room and the time line, the status circle below
// on the right. `compact` is the narrower variant: short name, no room, the compact time.
Item {
    id: root
    required property var model
    property color darkColor: "black"
    property var statusCycleAction: null
    property bool showStatusCircle: false
    property int nameLines: 1
    property bool compact: false

    objectName: compact ? "appointmentViewM" : "appointmentViewL"
    readonly property bool showsTimeLine: upper.height >= 46 && (compact || upper.width > 60)

    Item {
        id: upper
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: statusView.visible ? statusView.top : parent.bottom
        clip: true

        Column {
            anchors.centerIn: parent
            width: parent.width - 8
            spacing: 1
            AppointmentNameView {
                width: parent.width
                model: root.model
                variant: root.compact ? "short" : "full"
                lines: root.nameLines
            }
            // The room line, made only for an appointment with a room: most tiles have none.
            Loader {
                active: !root.compact && root.model.roomName !== ""
                visible: active
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: Row {
                    spacing: 2
                    Icon {
                        codePoint: 0xEB4F
                        size: 11
                        color: Qt.rgba(0, 0, 0, 0.54)
                    }
                    Text {
                        objectName: "roomLine"
                        text: root.model.roomName
                        font.pixelSize: 10
                        color: Qt.rgba(0, 0, 0, 0.54)
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, upper.width - 21)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Text {
                objectName: "timeLine"
                visible: root.showsTimeLine
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.compact ? root.model.compactTimeRange : root.model.timeRange
                font.pixelSize: 10
                color: root.model.textColor !== undefined ? root.model.textColor : ThemeHelpers.onSecondary
                opacity: 0.85
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    // Made only while shown: the tiles of appointments not yet begun show none.
    Loader {
        id: statusView
        active: root.showStatusCircle
        visible: active
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 2
        anchors.bottomMargin: 2
        sourceComponent: AppointmentStatusView {
            model: root.model
            darkColor: root.darkColor
            statusCycleAction: root.statusCycleAction
        }
    }
}
