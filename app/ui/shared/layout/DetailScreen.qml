import QtQuick
import Halvex

// The frame of every detail page: the page frame with a background picture, the translucent toolbar
// with title, breadcrumbs and back button, optional tabs (in the toolbar in landscape, in a bar of their
// own in portrait), the bottom action bar, an optional scroll-to-end button, and the page's place in
// the breadcrumb trail of open detail pages.
Item {
    id: root
    objectName: "detailScreen"
    property string heroTag: ""
    property string title: ""
    property Component body: null
    property bool scrollable: true
    property bool showScrollToBottom: false
    property bool rawBody: false
    property color backgroundColor: ThemeHelpers.canvasColor
    property color barColor: "transparent"
    property bool showBackgroundImage: true
    property string backgroundImage: ""
    property bool hideToolbar: false
    property bool hideBackButton: false
    property var backAction: null
    property Component titleWidget: null
    property string breadcrumbId: ""
    property string breadcrumbLabel: ""
    // False on pages that must not lead elsewhere (the questionnaire's): no trail in the toolbar.
    property bool crumbsShown: true
    // Each tab: a DetailTabItem or {label, icon, badge}.
    property var tabs: []
    // One Component per tab.
    property var tabViews: []
    // Each tab's page built when the tab is first shown, the first one after the page's first frame
    // (which then holds the frame and the header alone).
    property bool tabsOnDemand: false
    property int initialTabIndex: 0
    property var tabControllerKey: undefined
    property string tabBackgroundImage: ""
    property color tabBackgroundTint: "transparent"
    property bool heroEnabled: true
    property Component bottomLeading: null
    property Component helpButton: null
    property string primaryActionLabel: ""
    property var primaryAction: null
    property int primaryActionIcon: 0
    property string primaryActionHint: ""
    property string action1Label: ""
    property var action1: null
    property int action1Icon: 0
    property string action2Label: ""
    property var action2: null
    property int action2Icon: 0
    property string action2Hint: ""
    property string action3Label: ""
    property var action3: null
    property int action3Icon: 0
    property string action4Label: ""
    property var action4: null
    property int action4Icon: 0
    // The stack the trail pops back through (anything with depth and pop()); the router when none.
    property var navigator: null
    // False while the page is made ahead of its route and not shown: it takes no place in the trail, and
    // its first frame (and so its first tab page) waits for the page to be shown.
    property bool live: true
    property bool portrait: Window.height > Window.width
    property real screenWidth: Window.width > 0 ? Window.width : width
    signal tabChanged(int index)

    readonly property bool hasBarColor: barColor.a > 0
    // What the bottom bar takes of the page's bottom (popups of the body keep clear of it).
    readonly property real bottomBarHeight: bottomBar.height
    readonly property color resolvedBarColor: hasBarColor ? barColor : ThemeHelpers.secondaryColor
    readonly property string ownLabel: breadcrumbLabel !== "" ? breadcrumbLabel : title
    readonly property bool hasTabs: tabs.length > 0 && tabViews.length > 0
    readonly property var tabLabels: {
        const out = []
        for (let i = 0; i < tabs.length; ++i) out.push(tabs[i].label)
        return out
    }
    readonly property real tabsWidth: hasTabs ? LayoutRules.tabsWidth(tabLabels, ThemeHelpers.styledFont(ThemeHelpers.titleSmall)) : 0
    readonly property bool tabsInToolbar: hasTabs && !portrait
    readonly property bool wideTabs: tabsInToolbar
    readonly property bool toolbarTabsScrollable: tabsInToolbar && 160 + tabsWidth + 48 + 48 > screenWidth
    // The title keeps at least 40 % of a narrow window (the tabs then scroll beside it).
    readonly property real titleMaxWidth: toolbarTabsScrollable ? 0.4 * screenWidth
        : Math.max(0, width - tabsWidth - 96, Math.min(0.4 * screenWidth, width - 96 - 160))
    readonly property bool showsCrumbs: crumbsShown && trail.crumbs.length > 0 && !hideToolbar
    readonly property real crumbRowHeight: showsCrumbs ? 26 : 0
    readonly property real contentTop: hideToolbar ? 48
        : hasTabs ? (titleWidget !== null || tabsInToolbar ? 96 : 72) + 32 + crumbRowHeight
                  : (titleWidget !== null ? 112 : 88) + 32 + crumbRowHeight
    readonly property alias trail: trail
    readonly property alias scrollView: scroll
    readonly property alias selection: selection
    readonly property bool scrollToBottomVisible: scrollButton.shown
    // The page's first frame has been drawn (see `live`).
    readonly property bool frameDrawn: firstFrame.drawn

    DetailTrail {
        id: trail
        breadcrumbId: root.breadcrumbId
        label: root.ownLabel
        context: root
        navigator: root.navigator
    }
    TabSelection {
        id: selection
        count: root.hasTabs ? root.tabs.length : 0
        initialIndex: root.initialTabIndex
        key: root.tabControllerKey
    }
    FirstFrame {
        id: firstFrame
        armed: root.live
    }
    // After the first frame: the page takes its place in the trail.
    Timer {
        interval: 0
        running: root.live
        onTriggered: {
            trail.activate()
            scrollButton.check()
        }
    }
    Component.onDestruction: trail.deactivate()
    Connections {
        target: root.Window.window
        enabled: root.visible
        function onActiveFocusItemChanged() { scroll.reveal(root.Window.activeFocusItem) }
    }

    // What the back buttons do without a back action: one pop of the page's stack.
    function popOnce() {
        if (navigator) {
            navigator.pop()
            return
        }
        for (let p = root.parent; p; p = p.parent) {
            if (typeof p.popOnce === "function") {
                p.popOnce()
                return
            }
            if (p.depth !== undefined && typeof p.pop === "function") {
                p.pop()
                return
            }
        }
        Navigation.popOnce(root)
    }

    SystemUiOverlayThemed {
        anchors.fill: parent
        lightNavigationBarIcons: true
        backgroundColor: root.backgroundColor
        Behavior on color { ColorAnimation { duration: 200 } }

        Item {
            id: pageContent
            anchors.fill: parent

            TintedImage {
                id: pagePicture
                objectName: "detailBackgroundImage"
                visible: root.showBackgroundImage
                y: root.contentTop + 32 + 16
                width: parent.width
                height: Math.max(0, parent.height - y)
                opacity: 0.5
                source: root.showBackgroundImage
                        ? (root.backgroundImage !== "" ? root.backgroundImage : "assets/images/background/therapist_male.webp") : ""
                tint: root.hasBarColor ? root.barColor : ThemeHelpers.primaryColor
            }

            // The picture blurred for the cards of the body.
            BackdropBlurSource {
                id: pageBackdrop
                anchors.fill: parent
                picture: root.hasTabs ? null : pagePicture
                ground: root.backgroundColor
            }

            // Content with tabs.
            Item {
                objectName: "tabContent"
                visible: root.hasTabs
                anchors.fill: parent
                anchors.topMargin: root.contentTop
                DetailTabBody {
                    anchors.fill: parent
                    tabs: root.tabs
                    tabViews: root.tabViews
                    onDemand: root.tabsOnDemand
                    pagesReady: !root.tabsOnDemand || firstFrame.drawn
                    selection: selection
                    tabBackgroundImage: root.tabBackgroundImage
                    tabBackgroundTint: root.tabBackgroundTint
                    ownTabBar: !root.wideTabs
                    cardColor: root.backgroundColor
                    barColor: root.resolvedBarColor
                    screenWidth: root.screenWidth
                    onTabChanged: index => root.tabChanged(index)
                }
            }

            // Content without tabs.
            Flickable {
                id: scroll
                objectName: "detailScroll"
                PageBackdrop.source: pageBackdrop
                visible: !root.hasTabs
                anchors.fill: parent
                interactive: root.scrollable
                contentWidth: width
                contentHeight: bodyBox.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                readonly property real maxScroll: Math.max(0, contentHeight - height)
                // The field revealed last: when it grows (its message appears after the focus), it is
                // revealed again.
                property Item revealedField: null
                Connections {
                    target: scroll.revealedField
                    function onHeightChanged() { Qt.callLater(() => scroll.reveal(root.Window.activeFocusItem)) }
                }
                // Scrolls a field of the body that takes the focus (Tab, a refused entry) clear of the
                // toolbar and the bottom bar.
                function reveal(focused) {
                    if (!focused || !root.scrollable || root.hasTabs) return
                    let p = focused
                    while (p && p !== bodyLoader) p = p.parent
                    if (!p) return
                    // An input's field with its message below it (the nearest enclosing item with a
                    // label and an errorText) is revealed whole.
                    let item = focused
                    for (let q = focused.parent; q && q !== bodyLoader; q = q.parent) {
                        if (q.errorText !== undefined && q.label !== undefined) { item = q; break }
                    }
                    revealedField = item
                    const top = item.mapToItem(bodyBox, 0, 0).y - root.contentTop - 8
                    const bottom = item.mapToItem(bodyBox, 0, item.height).y + 8
                    const floor = height - bottomBar.height
                    if (top < contentY) contentY = Math.max(0, top)
                    else if (bottom - contentY > floor) contentY = Math.min(maxScroll, Math.min(top, bottom - floor))
                }
                onContentYChanged: scrollButton.check()
                onContentHeightChanged: Qt.callLater(scrollButton.check)
                onHeightChanged: Qt.callLater(scrollButton.check)
                Item {
                    id: bodyBox
                    width: scroll.width
                    height: root.rawBody ? bodyLoader.height : bodyLoader.height + root.contentTop + 80
                    Loader {
                        id: bodyLoader
                        objectName: "detailBody"
                        x: root.rawBody ? 0 : 16
                        y: root.rawBody ? 0 : root.contentTop
                        width: root.rawBody ? bodyBox.width : Math.max(0, bodyBox.width - 32)
                        active: !root.hasTabs
                        sourceComponent: root.body
                        onLoaded: if (item && root.rawBody && !root.scrollable) item.height = Qt.binding(() => scroll.height)
                    }
                }
            }
        }

        ToolbarBlurred {
            id: toolbar
            objectName: "detailToolbar"
            visible: !root.hideToolbar
            backdrop: pageContent
            backdropColor: root.backgroundColor
            title: root.title
            color: root.resolvedBarColor
            topPadding: 32
            hideBackButton: root.hideBackButton
            backAction: root.backAction
            crumbs: root.crumbsShown ? trail.crumbs : []
            titleWidget: root.titleWidget
            portrait: root.portrait
            tabBar: root.tabsInToolbar ? toolbarTabs : null
            titleMaxWidth: root.tabsInToolbar ? root.titleMaxWidth : -1
            onCrumbTapped: index => trail.tapCrumb(index)
        }
        DetailTabBar {
            id: toolbarTabs
            objectName: "toolbarTabBar"
            visible: root.tabsInToolbar
            // Its tabs only while it is shown (the body's own bar holds them otherwise).
            tabs: root.tabsInToolbar ? root.tabs : []
            selection: selection
            scrollable: root.toolbarTabsScrollable
            screenWidth: root.screenWidth
            fadeColor: root.resolvedBarColor
            onTabTapped: index => root.tabChanged(index)
        }

        BarBottomBlurred {
            id: bottomBar
            objectName: "detailBottomBar"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryActionLabel: root.primaryActionLabel
            primaryAction: root.primaryAction
            primaryActionIcon: root.primaryActionIcon
            primaryActionHint: root.primaryActionHint
            action1Label: root.action1Label
            action1: root.action1
            action1Icon: root.action1Icon
            action2Label: root.action2Label
            action2: root.action2
            action2Icon: root.action2Icon
            action2Hint: root.action2Hint
            action3Label: root.action3Label
            action3: root.action3
            action3Icon: root.action3Icon
            action4Label: root.action4Label
            action4: root.action4
            action4Icon: root.action4Icon
            barColor: root.hasBarColor ? root.barColor : ThemeHelpers.primaryColor
            accentColor: root.backgroundColor
            hideBackButton: root.hideBackButton
            backAction: root.backAction
            bottomLeading: root.bottomLeading
            helpButton: root.helpButton
            portrait: root.portrait
            screenWidth: root.screenWidth
        }

        Rectangle {
            id: scrollButton
            objectName: "scrollToBottomButton"
            property bool shown: false
            visible: root.showScrollToBottom && opacity > 0
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 96
            width: 40
            height: 40
            radius: 12
            color: ThemeHelpers.primaryContainer
            opacity: shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            VamorIcon {
                anchors.centerIn: parent
                codePoint: 0xEB61
                size: 24
                color: ThemeHelpers.onPrimaryContainer
            }
            MouseArea {
                anchors.fill: parent
                enabled: scrollButton.shown
                cursorShape: Qt.PointingHandCursor
                onClicked: scrollAnimation.restart()
            }
            function check() {
                if (!root.showScrollToBottom || !root.scrollable || root.hasTabs) {
                    shown = false
                    return
                }
                shown = scroll.maxScroll > 0 && scroll.contentY < scroll.maxScroll - 24
            }
            NumberAnimation {
                id: scrollAnimation
                target: scroll
                property: "contentY"
                to: scroll.maxScroll
                duration: 300
                easing.type: Easing.OutCubic
            }
        }
    }
}
