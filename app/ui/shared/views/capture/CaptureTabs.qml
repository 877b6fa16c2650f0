import QtQuick
import QtQuick.Dialogs
import Halvex

// The capture sources as tabs: the camera (with an upload button for an image or a PDF's first page
// when showUploadButton), the document scanner, the health-card reader when cardReadAction is given and
// a file tab when filePickAction is given. Every captured or uploaded image goes to capturedAction; the
// source used last is remembered. Without a camera the camera tab shows why; the other sources work.
Item {
    id: root
    objectName: "captureTabs"
    property var capturedAction: null
    property var cardReadAction: null
    property var filePickAction: null
    property bool showDataProtectionHint: false
    property bool showUploadButton: false
    // Set by the caller while its card read runs.
    property bool cardBusy: false
    property color foreground: ThemeHelpers.onPrimaryContainer

    readonly property var sources: {
        const list = [{ key: "camera", label: "Kamera", icon: 0xE412 }, { key: "scanner", label: "Scanner", icon: 0xE329 }]
        if (typeof cardReadAction === "function") list.push({ key: "card", label: "Gesundheitskarte", icon: 0xE870 })
        if (typeof filePickAction === "function") list.push({ key: "file", label: "Datei", icon: 0xE2C6 })
        return list
    }
    property string source: ""
    readonly property alias fileChooser: chooser

    Component.onCompleted: {
        const last = CaptureSourceMemory.last()
        source = sources.some(s => s.key === last) ? last : "camera"
    }
    function select(key) {
        source = key
        CaptureSourceMemory.remember(key)
    }
    function deliver(bytes) {
        if (bytes && typeof capturedAction === "function") capturedAction(bytes)
    }
    function deliverFile(url) {
        CapturedFile.readImage(url).then(bytes => { if (bytes) root.deliver(bytes) })
    }

    Row {
        id: tabRow
        objectName: "captureTabRow"
        spacing: 8
        Repeater {
            model: root.sources
            ButtonSurface {
                required property var modelData
                objectName: "captureTab_" + modelData.key
                label: modelData.label
                icon: modelData.icon
                fill: root.source === modelData.key ? ThemeHelpers.primaryColor : "transparent"
                foreground: root.source === modelData.key ? ThemeHelpers.onPrimary : root.foreground
                borderColor: root.source === modelData.key ? ThemeHelpers.primaryColor : root.foreground
                borderWidth: 1
                onActivated: root.select(modelData.key)
            }
        }
    }

    Item {
        id: body
        anchors { top: tabRow.bottom; topMargin: 12; left: parent.left; right: parent.right; bottom: hint.top
                  bottomMargin: hint.visible ? 8 : 0 }

        Loader {
            objectName: "captureCamera"
            anchors.fill: parent
            active: root.source === "camera"
            sourceComponent: UnifiedCameraView {
                radius: 24
                capturedAction: bytes => root.deliver(bytes)
            }
        }
        ButtonPrimary {
            objectName: "captureUpload"
            visible: root.source === "camera" && root.showUploadButton
            anchors { left: parent.left; bottom: parent.bottom; margins: 16 }
            label: "Hochladen"
            icon: 0xE2C6
            pressAction: () => chooser.open()
        }

        Loader {
            objectName: "captureScanner"
            anchors.fill: parent
            active: root.source === "scanner"
            sourceComponent: ScannerCaptureView {
                foreground: root.foreground
                onCaptured: bytes => root.deliver(bytes)
            }
        }

        Column {
            objectName: "captureCard"
            visible: root.source === "card"
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 16
            Icon { anchors.horizontalCenter: parent.horizontalCenter; codePoint: 0xE870; size: 48; color: root.foreground }
            TextBodyMedium {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: root.foreground
                text: "Stecke die Gesundheitskarte in das Lesegerät."
            }
            ButtonPrimary {
                objectName: "captureReadCard"
                anchors.horizontalCenter: parent.horizontalCenter
                label: root.cardBusy ? "Karte wird gelesen …" : "Karte lesen"
                icon: 0xE870
                pressAction: root.cardBusy ? null : () => root.cardReadAction()
            }
        }

        Column {
            objectName: "captureFile"
            visible: root.source === "file"
            anchors.centerIn: parent
            spacing: 16
            ButtonPrimary {
                objectName: "capturePickFile"
                label: "Datei auswählen"
                icon: 0xE2C8
                pressAction: () => root.filePickAction()
            }
        }
    }

    TextBodySmall {
        id: hint
        objectName: "captureDataProtectionHint"
        visible: root.showDataProtectionHint
        height: visible ? implicitHeight : 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        wrapMode: Text.WordWrap
        color: root.foreground
        text: "Es dürfen nur Rezepte oder Dokumente von Patienten gescannt werden, die den Datenschutzbestimmungen zugestimmt haben."
    }

    FileDialog {
        id: chooser
        objectName: "captureFileChooser"
        title: "Bild oder PDF auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Bilder und PDF (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP *.webp *.WEBP *.pdf *.PDF)"]
        onAccepted: root.deliverFile(selectedFile.toString())
    }
}
