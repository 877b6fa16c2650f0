import QtQuick
import Halvex

// The side rail of landscape windows: the items that fit, then "Mehr" with the others; below them the
// help button slot and "Sperren". The rail keeps clear of the top and bottom system insets.
Rectangle {
    id: root
    objectName: "navigationRail"
    property var items: []
    property var badges: ({})
    property int activeIndex: 0
    property int heldAppointmentMailsCount: 0
    property bool currentAccessNeedsPinSetup: false
    property real topInset: 0
    property real bottomInset: 0
    // The help button and its one-time hint; empty until that view exists.
    property Component helpButton: null

    signal activateTab(int index)
    signal moreRequested(int startIndex, var overflowItems)
    signal lockRequested()

    readonly property int fits: MainNavLayout.railFits(height, topInset, bottomInset)
    readonly property var split: MainNavLayout.railSplit(items.length, fits)
    readonly property var ownItems: items.slice(0, split.own)
    readonly property var overflowItems: split.overflow ? items.slice(split.own) : []
    readonly property var overflowBadge: MainNavLayout.overflowBadge(overflowItems.map(i => i.type), badges)
    readonly property int selectedDestination: MainNavLayout.selectedDestination(split, activeIndex)
    readonly property var destinationLabels: ownItems.map(i => i.label).concat(split.overflow ? ["Mehr"] : [])

    function select(index) {
        if (split.overflow && index >= split.own) moreRequested(split.own, overflowItems)
        else activateTab(index)
    }

    implicitWidth: 96
    width: implicitWidth
    color: ThemeHelpers.primaryColor

    Column {
        id: destinations
        objectName: "railDestinations"
        anchors { top: parent.top; topMargin: root.topInset + 16; left: parent.left; right: parent.right }
        spacing: 0
        Repeater {
            model: root.destinationLabels.length
            delegate: Item {
                id: destination
                required property int index
                readonly property bool isMore: root.split.overflow && index === root.split.own
                readonly property var item: isMore ? null : (root.ownItems[index] || ({ type: "", label: "", icon: 0 }))
                readonly property bool selected: index === root.selectedDestination
                objectName: "railDestination_" + (isMore ? "more" : item.type)
                width: destinations.width
                height: 90
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 6
                    width: 56
                    height: 32
                    radius: 16
                    color: destination.selected ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
                }
                NavigationBadge {
                    id: badgeBox
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 24
                    height: 24
                    badge: destination.isMore ? root.overflowBadge
                                              : (root.badges[destination.item.type] || null)
                    Icon {
                        codePoint: destination.isMore ? 0xE5D3 : destination.item.icon
                        size: 24
                        color: ThemeHelpers.onPrimary
                        transform: Scale {
                            origin.x: 12
                            xScale: !destination.isMore && destination.item.mirrored
                                    && Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1
                        }
                    }
                }
                TextBodyMedium {
                    anchors { top: badgeBox.bottom; topMargin: 8; left: parent.left; right: parent.right }
                    text: destination.isMore ? "Mehr" : destination.item.label
                    horizontalAlignment: Text.AlignHCenter
                    color: ThemeHelpers.onPrimary
                    fontWeight: destination.selected ? 600 : -1
                    maxLines: 1
                }
                TapHandler { onTapped: root.select(destination.index) }
            }
        }
    }

    Column {
        anchors { bottom: parent.bottom; bottomMargin: root.bottomInset + 8; horizontalCenter: parent.horizontalCenter }
        spacing: 24
        Loader {
            objectName: "helpButtonSlot"
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: root.helpButton
            active: root.helpButton !== null
        }
        LockRailButton {
            anchors.horizontalCenter: parent.horizontalCenter
            onTapped: root.lockRequested()
        }
    }
}
