import QtQuick
import Halvex

// The toolbar of detail pages: the breadcrumb row (when there are crumbs) over the title bar, in a
// translucent bar (secondary unless a colour is given, alpha 230, blur 4). The title bar is the tabs
// bar with a tab bar, else the centred title bar, or with a title view the title-view bar.
BarBlurred {
    id: root
    property string title: ""
    property bool hideBackButton: false
    property var backAction: null
    property var crumbs: []
    property Component titleWidget: null
    property Item tabBar: null
    property real titleMaxWidth: -1
    property bool portrait: Window.height > Window.width
    signal crumbTapped(int index)

    color: ThemeHelpers.secondaryColor
    alpha: 230
    blurRadius: 4
    topPadding: 32

    readonly property bool showsBackButton: !hideBackButton && (!portrait || titleWidget !== null)

    Column {
        width: parent.width
        Item {
            objectName: "breadcrumbRow"
            visible: root.crumbs.length > 0
            width: parent.width
            height: visible ? 26 : 0
            BreadCrumb {
                x: 16
                y: 8
                width: Math.max(0, parent.width - 16 - 168)
                items: root.crumbs
                onCrumbTapped: index => root.crumbTapped(index)
            }
        }
        // Centred title bar.
        Item {
            objectName: "centredTitleBar"
            visible: root.tabBar === null && root.titleWidget === null
            width: parent.width
            height: visible ? 72 : 0
            ButtonIconBack {
                objectName: "toolbarBackButton"
                visible: !root.portrait && !root.hideBackButton
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                pressAction: root.backAction ? root.backAction : goBack
            }
            TextPageTitle {
                objectName: "toolbarTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - (root.portrait || root.hideBackButton ? 16 : 2 * (8 + 48 + 8)))
                text: root.title
                maxLines: 1
                wrapMode: Text.NoWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        // Title-view bar.
        Item {
            objectName: "titleViewBar"
            visible: root.tabBar === null && root.titleWidget !== null
            width: parent.width
            height: visible ? 96 : 0
            Row {
                x: 8
                y: 16
                height: parent.height - 32
                spacing: 8
                ButtonIconBack {
                    objectName: "toolbarBackButton"
                    visible: !root.hideBackButton
                    anchors.verticalCenter: parent.verticalCenter
                    pressAction: root.backAction ? root.backAction : goBack
                }
                Loader {
                    width: root.width - 16 - (root.hideBackButton ? 0 : 56)
                    height: parent.height
                    sourceComponent: root.tabBar === null ? root.titleWidget : null
                }
            }
        }
        // Tabs bar.
        Item {
            id: tabsBar
            objectName: "tabsTitleBar"
            visible: root.tabBar !== null
            width: parent.width
            height: visible ? 96 : 0
            Row {
                id: tabsRow
                x: 8
                y: 8
                height: parent.height - 8
                spacing: 0
                ButtonIconBack {
                    objectName: "toolbarBackButton"
                    visible: !root.portrait && !root.hideBackButton
                    anchors.verticalCenter: parent.verticalCenter
                    pressAction: root.backAction ? root.backAction : goBack
                }
                Item {
                    id: titleBox
                    height: parent.height
                    width: root.titleWidget !== null ? Math.min(titleLoader.implicitWidth, maxWidth)
                                                     : Math.min(tabsTitle.implicitWidth, maxWidth)
                    readonly property real maxWidth: root.titleMaxWidth >= 0 ? root.titleMaxWidth : 100000
                    TextPageTitle {
                        id: tabsTitle
                        objectName: "toolbarTabsTitle"
                        visible: root.titleWidget === null
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.title
                        maxLines: 1
                        wrapMode: Text.NoWrap
                    }
                    Loader {
                        id: titleLoader
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: root.tabBar !== null ? root.titleWidget : null
                    }
                }
                Item { width: 8; height: 1 }
                Item {
                    id: tabSlot
                    width: Math.max(0, root.width - 16 - titleBox.width - 8 - (!root.portrait && !root.hideBackButton ? 48 : 0))
                    height: parent.height
                }
            }
        }
    }

    // The tab bar lies at the bottom of the tabs bar.
    onTabBarChanged: placeTabBar()
    Component.onCompleted: placeTabBar()
    function placeTabBar() {
        const bar = tabBar
        if (!bar) return
        bar.parent = tabSlot
        // Bound to this bar, not to `tabBar`, which may later name another bar or none.
        bar.width = Qt.binding(() => tabSlot.width)
        bar.y = Qt.binding(() => tabSlot.height - bar.height)
    }
}
