import QtQuick
import Halvex

// The arrows through today's appointments of the therapist using the device, in the bottom bar:
// the previous and next appointment's time as tooltips, a dimmed arrow without neighbour.
Row {
    id: root
    objectName: "therapistDayNavigator"
    property string label: ""
    // {hasPrevious, hasNext, previousTooltip, nextTooltip}.
    property var day: ({})
    // function(forward).
    property var navigateAction: null

    spacing: 0

    component Arrow: TooltipDefault {
        id: arrow
        property bool forward: true
        property var day: ({})
        property var navigateAction: null
        readonly property bool available: forward ? !!day.hasNext : !!day.hasPrevious
        width: 32
        height: 32
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        message: forward ? (day.nextTooltip || "") : (day.previousTooltip || "")
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: area.containsMouse && arrow.available ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12) : "transparent"
            VamorIcon {
                anchors.centerIn: parent
                codePoint: arrow.forward ? 0xE5CC : 0xE5CB
                size: 18
                color: ThemeHelpers.onPrimary
                opacity: arrow.available ? 1 : 0.4
            }
            MouseArea {
                id: area
                objectName: arrow.forward ? "dayNextArea" : "dayPreviousArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: arrow.available ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: if (arrow.available && typeof arrow.navigateAction === "function") arrow.navigateAction(arrow.forward)
            }
        }
    }

    Arrow { objectName: "dayPrevious"; forward: false; day: root.day; navigateAction: root.navigateAction }
    TextBodySmall {
        objectName: "therapistDayLabel"
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 4
        rightPadding: 4
        text: root.label
        maximumLineCount: 1
        elide: Text.ElideRight
        color: ThemeHelpers.onPrimary
    }
    Arrow { objectName: "dayNext"; forward: true; day: root.day; navigateAction: root.navigateAction }
}
