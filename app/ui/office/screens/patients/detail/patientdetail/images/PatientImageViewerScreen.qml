import QtQuick
import Halvex

// A patient's media one at a time, full screen: pictures zoomable (1 to 4 times), videos in their
// player; paging by swipe, the previous/next buttons and the arrow and page keys, never past either
// end. "Umbenennen" and "Löschen" act on the medium on display.
DetailScreen {
    id: screen
    objectName: "patientImageViewerScreen"
    property string routeName: "PatientImageViewerRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property PatientImageViewerPage model: PatientImageViewerPage {}
    readonly property var pages: model.pages

    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: model.dispose()

    title: model.title
    heroTag: model.heroTag
    breadcrumbId: model.heroTag
    breadcrumbLabel: "Bilder / Videos"
    backgroundColor: "black"
    showBackgroundImage: false
    rawBody: true
    scrollable: false

    action1Label: "Umbenennen"
    action1Icon: Icons.Edit
    action1: () => screen.model.renameCurrent()
    primaryActionLabel: "Löschen"
    primaryActionIcon: Icons.Delete
    primaryAction: () => screen.model.deleteCurrent()

    body: Component {
        ImageViewerKeyboardNavigation {
            id: nav
            width: parent ? parent.width : 0
            previousAction: () => screen.model.goPrevious()
            nextAction: () => screen.model.goNext()

            ProgressRing {
                objectName: "viewerLoading"
                visible: screen.model.loading && screen.pages.length === 0
                anchors.centerIn: parent
            }
            Text {
                objectName: "viewerEmpty"
                visible: !screen.model.loading && screen.pages.length === 0
                anchors.centerIn: parent
                text: "Keine Bilder oder Videos vorhanden."
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 16
            }

            // The pages keep their delegates (and a video its player) while their address stays.
            ListModel { id: pageModel }
            property bool syncing: false
            function jumpTo(index) {
                pagesView.highlightMoveDuration = 0
                pagesView.currentIndex = index
                pagesView.positionViewAtIndex(index, ListView.Beginning)
                pagesView.highlightMoveDuration = 250
            }
            // The view model decides the index: rows that come and go move no page on their own.
            function syncPages() {
                syncing = true
                const next = screen.pages
                let i = 0
                for (; i < next.length; ++i) {
                    const url = next[i].url
                    if (i < pageModel.count && pageModel.get(i).url === url) {
                        pageModel.set(i, next[i])
                        continue
                    }
                    let later = -1
                    for (let j = i + 1; j < pageModel.count; ++j) if (pageModel.get(j).url === url) { later = j; break }
                    if (later >= 0) {
                        pageModel.remove(i, later - i)
                        pageModel.set(i, next[i])
                    } else {
                        pageModel.insert(i, next[i])
                    }
                }
                if (pageModel.count > next.length) pageModel.remove(next.length, pageModel.count - next.length)
                syncing = false
                if (pageModel.count > 0 && pagesView.currentIndex !== screen.model.currentIndex) jumpTo(screen.model.currentIndex)
            }
            Connections {
                target: screen.model
                function onChanged() { nav.syncPages() }
                function onAnimateToPage(index) {
                    pagesView.highlightMoveDuration = 250
                    pagesView.currentIndex = index
                }
                function onJumpToPage(index) { nav.jumpTo(index) }
            }

            ListView {
                id: pagesView
                objectName: "viewerPages"
                anchors.fill: parent
                anchors.topMargin: screen.contentTop
                anchors.bottomMargin: 96
                visible: pageModel.count > 0
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                highlightRangeMode: ListView.StrictlyEnforceRange
                highlightMoveDuration: 250
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                cacheBuffer: 0
                model: pageModel
                readonly property bool zoomed: !!currentItem && currentItem.zoomed === true
                interactive: !zoomed
                onCurrentIndexChanged: if (!nav.syncing && pageModel.count > 0 && currentIndex >= 0) screen.model.setCurrentIndex(currentIndex)
                Component.onCompleted: {
                    nav.syncPages()
                    screen.model.setPageViewAttached(true)
                }
                Component.onDestruction: screen.model.setPageViewAttached(false)

                delegate: Item {
                    id: page
                    required property string url
                    required property bool isVideo
                    required property int index
                    objectName: "viewerPage_" + index
                    readonly property bool zoomed: pictureLoader.item ? pictureLoader.item.zoom > 1.01 : false
                    width: pagesView.width
                    height: pagesView.height
                    Loader {
                        anchors.fill: parent
                        active: page.isVideo
                        sourceComponent: Component {
                            VideoPlayerItem { url: page.url }
                        }
                    }
                    Loader {
                        id: pictureLoader
                        anchors.fill: parent
                        active: !page.isVideo
                        sourceComponent: Component {
                            Item {
                                id: zoomBox
                                objectName: "zoomablePicture"
                                property real zoom: 1
                                clip: true
                                SupabaseImage {
                                    id: picture
                                    width: zoomBox.width
                                    height: zoomBox.height
                                    url: page.url
                                    fit: PictureView.Contain
                                    scale: zoomBox.zoom
                                    errorView: Component {
                                        Item {
                                            property string error: ""
                                            VamorIcon {
                                                objectName: "viewerBrokenImage"
                                                anchors.centerIn: parent
                                                codePoint: 0xE3AD
                                                size: 48
                                                color: Qt.rgba(1, 1, 1, 0.7)
                                            }
                                        }
                                    }
                                }
                                PinchHandler {
                                    target: null
                                    property real startZoom: 1
                                    onActiveChanged: if (active) startZoom = zoomBox.zoom
                                    onActiveScaleChanged: if (active) zoomBox.zoom = Math.max(1, Math.min(4, startZoom * activeScale))
                                }
                                WheelHandler {
                                    target: null
                                    onWheel: event => {
                                        const factor = event.angleDelta.y > 0 ? 1.2 : 1 / 1.2
                                        zoomBox.zoom = Math.max(1, Math.min(4, zoomBox.zoom * factor))
                                        if (zoomBox.zoom === 1) { picture.x = 0; picture.y = 0 }
                                    }
                                }
                                DragHandler {
                                    target: picture
                                    enabled: zoomBox.zoom > 1.01
                                }
                                TapHandler {
                                    onDoubleTapped: {
                                        zoomBox.zoom = zoomBox.zoom > 1.01 ? 1 : 2
                                        picture.x = 0
                                        picture.y = 0
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The previous and next buttons across the vertical middle, each a 48 px gap when absent.
            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.verticalCenter: pagesView.verticalCenter
                visible: pageModel.count > 0
                height: 48
                Rectangle {
                    objectName: "viewerPrevious"
                    visible: screen.model.canGoPrevious
                    width: 48
                    height: 48
                    radius: 24
                    color: Qt.rgba(0, 0, 0, 0.45)
                    ButtonIcon {
                        anchors.centerIn: parent
                        icon: Icons.ChevronLeft
                        color: "white"
                        pressAction: () => screen.model.goPrevious()
                    }
                }
                Rectangle {
                    objectName: "viewerNext"
                    visible: screen.model.canGoNext
                    anchors.right: parent.right
                    width: 48
                    height: 48
                    radius: 24
                    color: Qt.rgba(0, 0, 0, 0.45)
                    ButtonIcon {
                        anchors.centerIn: parent
                        icon: Icons.ChevronRight
                        color: "white"
                        pressAction: () => screen.model.goNext()
                    }
                }
            }
        }
    }
}
