import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The capture sources of every capture dialog: the camera (when the machine has one; with the upload
// button when showUploadButton), the document scanner, the health card when cardReadAction is given
// and a file pane when filePickAction is given or upload is promised (showUploadButton), with a camera
// or without. Several sources show as swipeable tabs, one fills the view. Captured and uploaded images
// go to capturedAction; the card pane and an opener's file pane only run their operation (which may
// answer later through then()); the file pane of a promised upload picks a picture or PDF itself and
// hands it over as the camera's upload button does. The source chosen last is remembered per device.
Item {
    id: root
    objectName: "captureTabs"
    property var capturedAction: null
    property var cardReadAction: null
    property var filePickAction: null
    property bool showPrivacyNotice: false
    property bool showUploadButton: false
    // Set by an opener whose card read runs on its own.
    property bool cardBusy: false
    property color foreground: ThemeHelpers.onPrimaryContainer

    // Detection: once, when the view is made.
    property bool detected: false
    property bool hasCamera: false
    property string lastSource: ""

    readonly property var sources: {
        if (!detected) return []
        const list = []
        if (hasCamera) list.push("camera")
        list.push("scanner")
        if (typeof cardReadAction === "function") list.push("card")
        if (typeof filePickAction === "function" || showUploadButton) list.push("upload")
        return list
    }
    // The tab controller: made for a number of sources, kept while that number stays.
    property int controllerSourceCount: 0
    property int currentIndex: 0
    readonly property string currentSource: sources.length === 0 ? ""
                                            : sources[Math.min(currentIndex, sources.length - 1)]

    readonly property var labels: ({ camera: "Fotografieren", scanner: "Scannen", card: "Karte", upload: "Hochladen" })
    readonly property var icons: ({ camera: 0xE412, scanner: 0xE329, card: 0xE870, upload: 0xE2C6 })

    Component.onCompleted: detect()
    onSourcesChanged: ensureController()
    onCurrentIndexChanged: if (swipe.currentIndex !== currentIndex) swipe.setCurrentIndex(currentIndex)

    function detect() {
        if (detected) return
        let camera = true
        try { camera = CaptureDevices.hasCamera() } catch (e) { camera = true }
        let last = ""
        try { last = CaptureSourceMemory.last() } catch (e) { last = "" }
        hasCamera = camera
        lastSource = last
        detected = true
    }
    function ensureController() {
        if (sources.length < 2) return
        if (controllerSourceCount === sources.length) return
        controllerSourceCount = sources.length
        const i = sources.indexOf(lastSource)
        currentIndex = i >= 0 ? i : 0
    }
    function selectTab(index) {
        if (index < 0 || index >= sources.length || index === currentIndex) return
        currentIndex = index
        if (!swipe.contentItem.moving) rememberSource()
    }
    function selectSource(name) { selectTab(sources.indexOf(name)) }
    function rememberSource() {
        if (sources.length < 2) return
        try { CaptureSourceMemory.remember(currentSource) } catch (e) {}
    }
    function deliver(bytes) {
        if (bytes && typeof capturedAction === "function") capturedAction(bytes)
    }

    BusyIndicator {
        objectName: "captureDetecting"
        visible: !root.detected
        running: visible
        anchors.centerIn: parent
    }

    Rectangle {
        id: notice
        objectName: "capturePrivacyNotice"
        visible: root.showPrivacyNotice && root.detected
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? noticeRow.implicitHeight + 24 : 0
        radius: 16
        color: "#C34A36"
        Row {
            id: noticeRow
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            spacing: 12
            Icon { id: noticeIcon; codePoint: 0xE32A; size: 24; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
            TextBodyMedium {
                objectName: "capturePrivacyText"
                width: noticeRow.width - noticeIcon.width - noticeRow.spacing
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onPrimary
                text: "Es dürfen nur Rezepte oder Dokumente von Patienten gescannt werden, die den Datenschutzbestimmungen zugestimmt haben."
            }
        }
    }

    Row {
        id: tabBar
        objectName: "captureTabBar"
        visible: root.sources.length > 1
        height: visible ? 48 : 0
        anchors { top: notice.bottom; topMargin: notice.visible ? 12 : 0; horizontalCenter: parent.horizontalCenter }
        spacing: 8
        Repeater {
            model: root.sources
            Item {
                id: tab
                required property string modelData
                required property int index
                readonly property bool selected: root.currentIndex === index
                objectName: "captureTab_" + modelData
                width: tabContent.implicitWidth + 32
                height: tabBar.height
                opacity: selected ? 1 : 0.6
                Row {
                    id: tabContent
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { codePoint: root.icons[tab.modelData]; size: 22; color: root.foreground; anchors.verticalCenter: parent.verticalCenter }
                    TextTitleSmall {
                        objectName: "captureTabLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        color: root.foreground
                        text: root.labels[tab.modelData]
                    }
                }
                Rectangle {
                    visible: tab.selected
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 3
                    radius: 1.5
                    color: root.foreground
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.selectTab(tab.index)
                }
            }
        }
    }

    SwipeView {
        id: swipe
        objectName: "captureSwipe"
        visible: root.detected
        anchors { top: tabBar.bottom; topMargin: 12; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        interactive: root.sources.length > 1
        currentIndex: root.currentIndex
        // A swipe moves the current tab; any other change (the panes made anew for other sources) is
        // undone, the controller keeps its tab.
        onCurrentIndexChanged: {
            if (currentIndex === root.currentIndex) return
            if (contentItem.moving) {
                root.currentIndex = currentIndex
                return
            }
            Qt.callLater(() => { if (swipe.currentIndex !== root.currentIndex) swipe.setCurrentIndex(root.currentIndex) })
        }
        Repeater {
            model: root.sources
            Loader {
                required property string modelData
                objectName: "capturePane_" + modelData
                active: SwipeView.isCurrentItem
                sourceComponent: modelData === "camera" ? cameraPane
                                 : modelData === "scanner" ? scannerPane
                                 : modelData === "card" ? cardPane : uploadPane
            }
        }
    }

    // A swipe is stored when it settles.
    Connections {
        target: swipe.contentItem
        function onMovementEnded() {
            root.currentIndex = swipe.currentIndex
            root.rememberSource()
        }
    }

    Component {
        id: cameraPane
        Item {
            UnifiedCameraView {
                anchors.fill: parent
                radius: 24
                capturedAction: bytes => root.deliver(bytes)
            }
            CameraImageUploadButton {
                visible: root.showUploadButton
                x: parent.width / 2 + 44
                y: parent.height - 32 - height
                capturedAction: bytes => root.deliver(bytes)
            }
        }
    }
    Component {
        id: scannerPane
        ScannerCaptureView {
            foreground: root.foreground
            onCaptured: bytes => root.deliver(bytes)
        }
    }
    Component {
        id: cardPane
        CaptureActionPane {
            objectName: "captureCardPane"
            icon: 0xE870
            foreground: root.foreground
            text: "Versichertenkarte ins Lesegerät stecken und einlesen — die Stammdaten werden übernommen."
            buttonLabel: "Karte einlesen"
            busyLabel: "Karte wird gelesen…"
            action: root.cardReadAction
            externalBusy: root.cardBusy
        }
    }
    Component {
        id: uploadPane
        CaptureActionPane {
            objectName: "captureUploadPane"
            icon: 0xE2C6
            foreground: root.foreground
            text: "Datei vom Gerät auswählen — PDF oder Bild."
            buttonLabel: "Datei auswählen"
            busyLabel: "Datei wird geöffnet…"
            action: typeof root.filePickAction === "function" ? root.filePickAction : () => picker.pick()
            UploadPicker {
                id: picker
                objectName: "uploadPicker"
                capturedAction: bytes => root.deliver(bytes)
            }
        }
    }
}
