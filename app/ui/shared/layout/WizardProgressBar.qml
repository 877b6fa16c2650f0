import QtQuick
import Halvex

// The progress of a wizard: a 6-high bar (track on-primary at 0.18, fill on-primary) that runs from its
// previous value to the fraction clamped to 0 … 1 in 400 ms, and the label beside it.
Item {
    id: root
    property real fraction: 0
    property string label: ""
    readonly property real clampedFraction: Math.max(0, Math.min(1, fraction))
    property real shownFraction: 0
    Behavior on shownFraction { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
    onClampedFractionChanged: shownFraction = clampedFraction
    Component.onCompleted: shownFraction = clampedFraction

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(6, labelText.implicitHeight)

    Rectangle {
        id: track
        objectName: "wizardProgressTrack"
        width: Math.max(0, root.width - labelText.width - 14)
        height: 6
        radius: 8
        anchors.verticalCenter: parent.verticalCenter
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)
        clip: true
        Rectangle {
            objectName: "wizardProgressFill"
            width: track.width * root.shownFraction
            height: parent.height
            radius: 8
            color: ThemeHelpers.onPrimary
        }
    }
    TextBodySmall {
        id: labelText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        wrapMode: Text.NoWrap
        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
    }
}
