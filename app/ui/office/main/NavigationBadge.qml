import QtQuick
import Halvex

// A navigation badge over its child's top-right corner: a dot without a count (or below 1), else a
// pill with the number ("99+" from 100 on). A badge with a hint shows it as a tooltip in the tone's
// colour. Without a badge the child alone; without either an empty box.
Item {
    id: root
    objectName: "navigationBadge"
    // {tone, count (−1 without), hint} or null.
    property var badge: null
    property color borderColor: "transparent"
    // Hints show on hover (off on the bottom bar).
    property bool hintEnabled: true
    default property alias content: holder.data

    readonly property bool hasBadge: badge !== null && badge !== undefined
    readonly property int count: hasBadge && badge.count !== undefined ? badge.count : -1
    readonly property bool isPill: hasBadge && count >= 1
    readonly property string pillText: isPill ? MainNavLayout.countText(count) : ""
    readonly property color toneColor: hasBadge ? ThemeHelpers.colorForTone(badge.tone) : "transparent"
    readonly property color resolvedBorder: borderColor.a > 0 ? borderColor
                                            : hasBadge && badge.tone === MainNavBadgeTone.Success
                                              ? ThemeHelpers.statusBorderColor(ThemeHelpers.successColor) : "transparent"
    readonly property string hint: hasBadge && badge.hint ? badge.hint : ""
    readonly property Item indicator: !hasBadge ? null : isPill ? pill : dot
    readonly property bool hintShown: tooltip.open

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    TooltipDefault {
        id: tooltip
        anchors.fill: parent
        message: root.hint
        backgroundColor: root.toneColor
        tooltipVisible: root.hintEnabled && root.hint !== ""
        Item {
            id: holder
            anchors.fill: parent
        }
    }

    DotBadge {
        id: dot
        objectName: "badgeDot"
        visible: root.hasBadge && !root.isPill
        fillColor: root.toneColor
        borderColor: root.resolvedBorder
        x: root.width - width + 2
        y: -2
        z: 2
    }

    Rectangle {
        id: pill
        objectName: "badgePill"
        visible: root.isPill
        height: 16
        width: Math.max(16, pillLabel.implicitWidth + 8)
        radius: 10
        color: root.toneColor
        border.width: root.resolvedBorder.a > 0 ? 1.5 : 0
        border.color: root.resolvedBorder
        x: root.width - width + 8
        y: -6
        z: 2
        Text {
            id: pillLabel
            objectName: "badgePillText"
            anchors.centerIn: parent
            text: root.pillText
            color: "white"
            font.family: ThemeHelpers.bodyMedium.font.family
            font.pixelSize: 9
            font.weight: 700
            lineHeight: 1.2
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
