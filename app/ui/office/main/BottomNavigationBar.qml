import QtQuick
import Halvex

// The bar of portrait windows. Below 800 wide with more than five items: four items and "Mehr". A
// transparent layer takes every tap and maps it to one of equal cells, so the destinations never see
// the pointer (no hover, no tooltip, no badge hint).
Rectangle {
    id: root
    objectName: "bottomNavigationBar"
    property var items: []
    property var badges: ({})
    property int activeIndex: 0
    property real bottomInset: 0

    signal activateTab(int index)
    signal moreRequested(int startIndex, var overflowItems)

    readonly property var split: MainNavLayout.barSplit(items.length, width)
    readonly property var ownItems: items.slice(0, split.own)
    readonly property var overflowItems: split.overflow ? items.slice(split.own) : []
    readonly property var overflowBadge: MainNavLayout.overflowBadge(overflowItems.map(i => i.type), badges)
    readonly property int selectedDestination: MainNavLayout.selectedDestination(split, activeIndex)
    readonly property var destinationLabels: ownItems.map(i => i.label).concat(split.overflow ? ["Mehr"] : [])

    function select(index) {
        if (split.overflow && index >= split.own) moreRequested(split.own, overflowItems)
        else activateTab(index)
    }
    function tapAt(x) {
        const d = MainNavLayout.tapDestination(x, width, destinationLabels.length)
        if (d >= 0) select(d)
    }

    implicitHeight: 80 + bottomInset
    color: ThemeHelpers.primaryColor

    Row {
        id: row
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 80
        Repeater {
            model: root.destinationLabels.length
            delegate: Item {
                id: destination
                required property int index
                readonly property bool isMore: root.split.overflow && index === root.split.own
                readonly property var item: isMore ? null : (root.ownItems[index] || ({ type: "", label: "", icon: 0 }))
                readonly property bool selected: index === root.selectedDestination
                objectName: "barDestination_" + (isMore ? "more" : item.type)
                width: root.width / Math.max(1, root.destinationLabels.length)
                height: row.height
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 56
                    height: 32
                    radius: 16
                    color: destination.selected ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
                }
                NavigationBadge {
                    id: badgeBox
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 14
                    width: 24
                    height: 24
                    hintEnabled: false
                    badge: destination.isMore ? root.overflowBadge : (root.badges[destination.item.type] || null)
                    Icon {
                        codePoint: destination.isMore ? 0xE5D3 : destination.item.icon
                        size: 24
                        color: ThemeHelpers.onPrimary
                    }
                }
                TextBodySmall {
                    anchors { top: badgeBox.bottom; topMargin: 6; left: parent.left; right: parent.right }
                    text: destination.isMore ? "Mehr" : destination.item.label
                    horizontalAlignment: Text.AlignHCenter
                    color: ThemeHelpers.onPrimary
                    fontWeight: destination.selected ? 600 : -1
                    maxLines: 1
                }
            }
        }
    }

    MouseArea {
        objectName: "barTapLayer"
        anchors.fill: parent
        hoverEnabled: true
        z: 10
        onClicked: mouse => root.tapAt(mouse.x)
    }
}
