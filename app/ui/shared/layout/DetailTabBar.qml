import QtQuick
import Halvex

// The tab bar of detail pages: per tab its icon (with the tab's badge) over its label, labels on
// on-primary in body small below a screen width of 600 and title small from it, a 1-pixel indicator in
// on-secondary under the selected tab, no divider. A tap reports the index and selects the tab. A bar
// that is not scrollable gives each tab its label's width and shares the rest out evenly; when even the
// labels do not fit, it scrolls: with the ordinary mouse wheel too, and a fade with an arrow at each
// side that has more tabs shows that it does; the selected tab is scrolled into view.
Item {
    id: root
    property var tabs: []
    property var selection: null
    property bool scrollable: false
    property real screenWidth: Window.width > 0 ? Window.width : width
    // The ground the edge fades blend into.
    property color fadeColor: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.9)
    signal tabTapped(int index)

    readonly property var labelStyle: screenWidth < 600 ? ThemeHelpers.bodySmall : ThemeHelpers.titleSmall
    readonly property int selectedIndex: selection ? selection.index : 0
    readonly property var labels: {
        const out = []
        for (let i = 0; i < tabs.length; ++i) out.push(tabs[i].label || "")
        return out
    }
    // The sum of the tabs' natural widths (label or icon, and 32 of padding each).
    readonly property real naturalWidth: LayoutRules.tabsWidth(labels, ThemeHelpers.styledFont(labelStyle))
    readonly property bool scrolls: scrollable || naturalWidth > width
    readonly property bool canScrollBack: flick.interactive && flick.contentX > 1
    readonly property bool canScrollOn: flick.interactive && flick.contentX < flick.contentWidth - flick.width - 1
    readonly property real extraPerTab: scrolls ? 0 : Math.max(0, width - naturalWidth) / Math.max(1, tabs.length)

    implicitHeight: 72
    height: 72
    implicitWidth: tabRow.implicitWidth

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: tabRow.width
        interactive: root.scrolls && contentWidth > width
        boundsBehavior: Flickable.StopAtBounds
        clip: root.scrolls
        Row {
            id: tabRow
            x: root.scrolls ? Math.max(0, (flick.width - width) / 2) : 0
            width: root.scrolls ? implicitWidth : flick.width
            height: flick.height
            Repeater {
                id: repeater
                // By count: new values for the same tabs keep their delegates.
                model: root.tabs.length
                delegate: Item {
                    id: tab
                    required property int index
                    readonly property var modelData: root.tabs[index] || ({})
                    objectName: "detailTab" + index
                    readonly property real naturalWidth: Math.max(24, label.implicitWidth) + 32
                    width: naturalWidth + root.extraPerTab
                    height: tabRow.height
                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        color: area.pressed ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
                               : area.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.06) : "transparent"
                    }
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        Item {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 24
                            height: 24
                            visible: (tab.modelData.icon || 0) > 0
                            VamorIcon { codePoint: tab.modelData.icon || 0; rounded: !!tab.modelData.iconRounded; size: 24 }
                            Rectangle {
                                objectName: "tabBadge"
                                readonly property var badge: tab.modelData.badge || null
                                readonly property bool hasCount: badge !== null && badge.count !== undefined && badge.count !== null
                                visible: badge !== null
                                x: 14
                                y: -4
                                height: hasCount ? 16 : 8
                                width: hasCount ? Math.max(16, countText.implicitWidth + 8) : 8
                                radius: height / 2
                                color: badge ? ThemeHelpers.colorForTone(badge.tone || 0) : "transparent"
                                TextBodySmall {
                                    id: countText
                                    visible: parent.hasCount
                                    anchors.centerIn: parent
                                    text: parent.hasCount ? (parent.badge.count >= 100 ? "99+" : String(parent.badge.count)) : ""
                                    color: "white"
                                    font.pixelSize: 10
                                }
                                // What the number counts, on hover.
                                TooltipDefault {
                                    objectName: "tabBadgeHint"
                                    anchors.fill: parent
                                    message: parent.badge && parent.badge.hint ? parent.badge.hint : ""
                                    backgroundColor: parent.color
                                    Item { anchors.fill: parent }
                                }
                            }
                        }
                        ThemedText {
                            id: label
                            anchors.horizontalCenter: parent.horizontalCenter
                            textStyle: root.labelStyle
                            text: tab.modelData.label || ""
                            color: ThemeHelpers.onPrimary
                            wrapMode: Text.NoWrap
                        }
                    }
                    Rectangle {
                        objectName: "tabIndicator"
                        visible: tab.index === root.selectedIndex
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: ThemeHelpers.onSecondary
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            root.tabTapped(tab.index)
                            if (root.selection) root.selection.select(tab.index)
                        }
                    }
                }
            }
        }
    }

    // A vertical wheel scrolls the row sideways; presses and clicks pass to the tabs.
    MouseArea {
        objectName: "tabWheelArea"
        anchors.fill: parent
        enabled: flick.interactive
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const delta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
                          ? (Math.abs(wheel.pixelDelta.x) > Math.abs(wheel.pixelDelta.y) ? wheel.pixelDelta.x : wheel.pixelDelta.y)
                          : (Math.abs(wheel.angleDelta.x) > Math.abs(wheel.angleDelta.y) ? wheel.angleDelta.x : wheel.angleDelta.y) / 2
            root.scrollBy(-delta)
        }
    }

    function scrollBy(dx) {
        flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, flick.contentX + dx))
    }
    // The selected tab is kept in view, clear of the arrows at the edges (56 wide).
    function revealSelected() {
        if (!flick.interactive) return
        const tab = repeater.itemAt(selectedIndex)
        if (!tab) return
        const left = tabRow.x + tab.x
        const right = left + tab.width
        let x = flick.contentX
        if (right + 56 > x + flick.width) x = right + 56 - flick.width
        if (left - 56 < x) x = left - 56
        flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, x))
    }
    onSelectedIndexChanged: Qt.callLater(revealSelected)
    Connections {
        target: flick
        function onWidthChanged() { Qt.callLater(root.revealSelected) }
        function onContentWidthChanged() { Qt.callLater(root.revealSelected) }
        function onInteractiveChanged() { Qt.callLater(root.revealSelected) }
    }
    Component.onCompleted: Qt.callLater(revealSelected)

    Repeater {
        model: [
            { objectName: "tabScrollBack", leading: true },
            { objectName: "tabScrollOn", leading: false }
        ]
        delegate: Item {
            id: edge
            required property var modelData
            objectName: modelData.objectName
            visible: modelData.leading ? root.canScrollBack : root.canScrollOn
            width: 56
            height: root.height
            x: modelData.leading ? 0 : root.width - width
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: edge.modelData.leading ? root.fadeColor : "transparent" }
                    GradientStop { position: 1; color: edge.modelData.leading ? "transparent" : root.fadeColor }
                }
            }
            ButtonIcon {
                anchors.verticalCenter: parent.verticalCenter
                x: edge.modelData.leading ? 0 : parent.width - width
                icon: edge.modelData.leading ? Icons.ChevronLeft : Icons.ChevronRight
                color: ThemeHelpers.onPrimary
                pressAction: function() { root.scrollBy((edge.modelData.leading ? -0.6 : 0.6) * flick.width) }
            }
        }
    }
}
