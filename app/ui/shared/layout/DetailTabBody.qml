import QtQuick
import Halvex

// The tab body of a detail page: a card (secondary unless a colour is given, thin border, top corners
// rounded 44) with the tab picture and the tab pages; in portrait over a translucent bar of its own
// with the tab bar, else on a plain surface in the bar colour. Tab changes are reported once settled.
Item {
    id: root
    property var tabs: []
    property var tabViews: []
    // Each tab's page built when the tab is first shown.
    property bool onDemand: false
    // Until then no page is built.
    property bool pagesReady: true
    property var selection: null
    property string tabBackgroundImage: ""
    property color tabBackgroundTint: "transparent"
    property bool ownTabBar: true
    property color cardColor: ThemeHelpers.secondaryColor
    property color barColor: ThemeHelpers.primaryColor
    property real screenWidth: Window.width > 0 ? Window.width : width
    signal tabChanged(int index)
    readonly property alias tabSelection: root.selection

    Rectangle {
        visible: !root.ownTabBar
        anchors.fill: parent
        color: root.barColor
    }
    BarBlurred {
        objectName: "portraitTabBar"
        visible: root.ownTabBar
        barHeight: 116
        color: root.barColor
        alpha: 230
        blurRadius: 4
        DetailTabBar {
            y: 0
            width: parent.width
            // Its tabs only while it is shown (the toolbar holds them otherwise).
            tabs: root.ownTabBar ? root.tabs : []
            selection: root.selection
            scrollable: false
            screenWidth: root.screenWidth
            onTabTapped: index => root.tabChanged(index)
        }
    }
    Item {
        id: card
        objectName: "tabCard"
        y: root.ownTabBar ? 72 : 0
        width: parent.width
        height: parent.height - y
        SurfaceBox {
            anchors.fill: parent
            color: root.cardColor
            topLeftRadius: 44
            topRightRadius: 44
            borderWidth: 1
            borderColor: LayoutRules.borderOn(root.cardColor)
        }
        TintedImage {
            id: tabPicture
            objectName: "tabBackgroundImage"
            visible: root.tabBackgroundImage !== ""
            y: 48
            width: parent.width
            height: Math.max(0, parent.height - 48)
            anchorTop: true
            opacity: 0.5
            source: root.tabBackgroundImage
            tint: root.tabBackgroundTint.a > 0 ? root.tabBackgroundTint : Qt.rgba(1, 1, 1, 1)
        }
        // The picture blurred for the cards of the tab pages.
        BackdropBlurSource {
            id: cardBackdrop
            anchors.fill: parent
            picture: tabPicture
            ground: root.cardColor
        }
        TabIndexListener {
            anchors.fill: parent
            PageBackdrop.source: cardBackdrop
            selection: root.selection
            onTabChanged: index => root.tabChanged(index)
            TabPages {
                objectName: "tabPages"
                anchors.fill: parent
                selection: root.selection
                views: root.tabViews
                onDemand: root.onDemand
                ready: root.pagesReady
            }
        }
    }
}
