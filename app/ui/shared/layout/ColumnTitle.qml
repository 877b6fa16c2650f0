import QtQuick
import Halvex

// One title of a table header: the title (one line), a red counter pill when the badge count is at
// least 1 (with its tooltip when not blank), and for a sortable column a 14 × 14 arrow that shows the
// direction of the sorted column. A sortable title is a tap target. A title short of room is set up to
// a fifth smaller; one cut even so shows its full text in a tooltip.
Item {
    id: root
    property string title: ""
    property bool onPrimaryContainer: false
    property bool compact: false
    property color titleColor: "transparent"
    property bool sortable: false
    property bool selected: false
    property bool ascending: false
    property int badgeCount: 0
    property string badgeTooltip: ""
    signal tapped()

    readonly property bool hasColor: titleColor.a > 0
    readonly property color arrowColor: hasColor ? titleColor : (onPrimaryContainer ? Qt.rgba(0, 0, 0, 0.87) : ThemeHelpers.primaryColor)

    implicitHeight: Math.max(titleText.implicitHeight, badge.visible ? 18 : 0)
    implicitWidth: titleText.implicitWidth + (badge.visible ? 4 + badge.width : 0) + (sortable ? 4 + 14 : 0)

    Row {
        id: row
        spacing: 4
        width: Math.min(root.width, root.implicitWidth)
        anchors.verticalCenter: parent.verticalCenter
        TooltipDefault {
            objectName: "columnTitleTooltip"
            width: Math.max(0, Math.min(implicitWidth, root.width - (badge.visible ? 4 + badge.width : 0) - (root.sortable ? 18 : 0)))
            height: implicitHeight
            message: root.title
            tooltipVisible: titleText.truncated
            anchors.verticalCenter: parent.verticalCenter
            TextTableTitle {
                id: titleText
                objectName: "columnTitleText"
                text: root.title
                // A title a little too wide for its column ("Nächster Termin" on a small window) is set
                // smaller rather than cut; only below four fifths of its size does it end in an ellipsis.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.floor(font.pixelSize * 0.8)
                compact: root.compact
                onPrimaryContainer: root.onPrimaryContainer
                color: root.hasColor ? root.titleColor : (root.onPrimaryContainer ? ThemeHelpers.onPrimaryContainer : textStyle.color)
            }
        }
        TooltipDefault {
            id: badge
            objectName: "columnBadge"
            visible: root.badgeCount >= 1
            message: root.badgeTooltip.trim()
            tooltipVisible: root.badgeTooltip.trim() !== ""
            backgroundColor: ThemeHelpers.error
            anchors.verticalCenter: parent.verticalCenter
            // The wrapper takes its child's implicit size and gives the child its own size back.
            Rectangle {
                id: pill
                objectName: "columnBadgePill"
                implicitHeight: 18
                implicitWidth: Math.max(18, badgeText.implicitWidth + 10)
                radius: 9
                color: ThemeHelpers.error
                TextBodySmall {
                    id: badgeText
                    anchors.centerIn: parent
                    text: String(root.badgeCount)
                    color: "white"
                    fontWeight: Font.Bold
                }
            }
        }
        Item {
            objectName: "sortIndicator"
            visible: root.sortable
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            VamorIcon {
                objectName: "sortArrow"
                anchors.centerIn: parent
                size: 14
                codePoint: root.ascending ? 0xE5D8 : 0xE5DB
                color: root.arrowColor
                opacity: root.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
    }
    MouseArea {
        anchors.fill: row
        enabled: root.sortable
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.tapped()
    }
}
