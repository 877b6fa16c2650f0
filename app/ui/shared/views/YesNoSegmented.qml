import QtQuick
import Halvex

// "Ja" / "Nein" as two segments; the one equal to `value` is highlighted (none while the value is
// null). A tap reports the segment's value, also when it is already highlighted.
Rectangle {
    id: root
    objectName: "yesNoSegmented"

    // true, false or null.
    property var value: null
    // function(bool).
    property var changedAction: null

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    radius: 10
    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.55)
    border.width: 1.5
    border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.22)

    Row {
        id: segments
        anchors.centerIn: parent
        spacing: 3
        Repeater {
            model: [true, false]
            Rectangle {
                id: segment
                required property bool modelData
                readonly property bool highlighted: root.value === modelData
                objectName: modelData ? "segmentYes" : "segmentNo"
                width: Math.max(62, label.implicitWidth + 24)
                height: 36
                radius: 8
                color: !highlighted ? "transparent"
                       : modelData ? ThemeHelpers.primaryColor : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.45)
                Behavior on color { ColorAnimation { duration: 200 } }
                TextBodyMedium {
                    id: label
                    anchors.centerIn: parent
                    text: segment.modelData ? "Ja" : "Nein"
                    fontWeight: 600
                    color: segment.highlighted ? ThemeHelpers.onPrimary : ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.75)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (typeof root.changedAction === "function") root.changedAction(segment.modelData)
                }
            }
        }
    }
}
