import QtQuick
import Halvex

// The tabbed page of a main area: a translucent bar with the tabs (only with two or more) over a card
// in the secondary colour with the background picture and the tab pages. The selection starts at the
// tab a pending help-tab request names for this screen, else at the initial tab; a change in the
// number of tabs starts a fresh selection.
Item {
    id: root
    // Each tab: {label, icon}.
    property var tabs: []
    property var tabViews: []
    property string backgroundImage: ""
    property int initialTabIndex: 0
    property string helpScreenKey: ""
    property var helpTabKeys: []
    property real tabBarCornerRadius: 0
    property real topInset: 0
    // The selection's key; a new key starts a fresh selection. Empty: keyed by the number of tabs.
    property string selectionKey: ""
    property real screenWidth: Window.width > 0 ? Window.width : width
    signal tabChanged(int index)

    readonly property bool showTabBar: tabs.length >= 2
    readonly property real spaceBelowTabs: showTabBar ? 44 : 16
    readonly property real contentTop: (showTabBar ? 72 : 0) + topInset + 32
    readonly property int startIndex: {
        const requested = helpScreenKey !== "" && helpTabKeys.length > 0
            ? HelpTabRequest.indexForTabs(helpScreenKey, helpTabKeys) : -1
        return LayoutRules.clamp(requested >= 0 ? requested : initialTabIndex, tabs.length)
    }
    property alias tabSelection: selection

    TabSelection {
        id: selection
        count: root.tabs.length
        key: root.selectionKey !== "" ? root.selectionKey : "tabs-" + root.tabs.length
        initialIndex: root.startIndex
    }

    BarBlurred {
        id: bar
        objectName: "tabLayoutBar"
        topPadding: root.topInset + 32
        barHeight: (root.showTabBar ? 72 : 0) + root.topInset + 32 + root.spaceBelowTabs
        color: ThemeHelpers.primaryColor
        alpha: 230
        blurRadius: 4
        topLeftRadius: root.tabBarCornerRadius
        topRightRadius: root.tabBarCornerRadius
        DetailTabBar {
            objectName: "tabLayoutTabBar"
            visible: root.showTabBar
            width: parent.width
            tabs: root.tabs
            selection: selection
            screenWidth: root.screenWidth
            onTabTapped: index => root.tabChanged(index)
        }
    }
    Item {
        id: card
        objectName: "tabLayoutCard"
        y: root.contentTop
        width: parent.width
        height: Math.max(0, parent.height - y)
        readonly property bool rounded: root.showTabBar
        SurfaceBox {
            anchors.fill: parent
            color: ThemeHelpers.secondaryColor
            topLeftRadius: card.rounded ? 44 : 0
            topRightRadius: card.rounded ? 44 : 0
            borderWidth: card.rounded ? 1 : 0
            borderColor: LayoutRules.borderOn(ThemeHelpers.secondaryColor)
        }
        TintedImage {
            id: cardPicture
            objectName: "tabLayoutBackgroundImage"
            visible: root.backgroundImage !== ""
            y: 48
            width: parent.width
            height: Math.max(0, parent.height - 48)
            source: root.backgroundImage
            tint: ThemeHelpers.primaryColor
            opacity: 0.5
            Behavior on source {
                SequentialAnimation {
                    NumberAnimation { target: cardPicture; property: "opacity"; to: 0; duration: 175 }
                    PropertyAction {}
                    NumberAnimation { target: cardPicture; property: "opacity"; to: 0.5; duration: 175 }
                }
            }
        }
        // The picture blurred for the cards of the tab pages.
        BackdropBlurSource {
            id: cardBackdrop
            anchors.fill: parent
            picture: cardPicture
            ground: ThemeHelpers.secondaryColor
        }
        TabIndexListener {
            anchors.fill: parent
            PageBackdrop.source: cardBackdrop
            selection: selection
            onTabChanged: index => root.tabChanged(index)
            TabPages {
                anchors.fill: parent
                selection: selection
                views: root.tabViews
            }
        }
    }
}
