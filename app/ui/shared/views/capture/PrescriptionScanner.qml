import QtQuick
import QtQuick.Dialogs
import Halvex

// "Rezept scannen": the capture of a paper prescription, by camera or as an uploaded picture file. The
// captured image goes once to captureAction (not awaited); the dialog then shows it with
// "Rezept wird analysiert." until whoever opened it closes it.
Item {
    id: root
    objectName: "prescriptionScanner"
    property var captureAction: null
    // 0 camera, 1 file upload.
    property int tab: 0
    property var capturedImage: null
    readonly property bool analysing: capturedImage !== null
    readonly property alias fileChooser: chooser

    function deliver(bytes) {
        if (analysing || !bytes) return
        capturedImage = bytes
        preview.source = CapturedFile.dataUrl(bytes)
        if (typeof captureAction === "function") captureAction(bytes)
    }
    function deliverFile(url) { deliver(CapturedFile.read(url)) }

    readonly property real boxWidth: Math.max(0, Math.min(width - 32, 720))
    readonly property real boxHeight: Math.max(0, Math.min(height - 32, 620))

    Rectangle {
        id: box
        objectName: "scannerBox"
        anchors.centerIn: parent
        width: root.boxWidth
        height: root.boxHeight
        radius: 16
        color: ThemeHelpers.primaryContainer
        clip: true
        MouseArea { anchors.fill: parent }

        Column {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Item {
                width: parent.width
                height: 40
                TextTitleLarge {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Rezept scannen"
                    color: ThemeHelpers.onPrimaryContainer
                }
                ButtonIcon {
                    objectName: "scannerClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: 0xE5CD
                    color: ThemeHelpers.onPrimaryContainer
                    pressAction: () => DialogHost.closeDialogOf(root)
                }
            }

            Row {
                visible: !root.analysing
                spacing: 8
                ButtonSurface {
                    objectName: "scannerTabCamera"
                    label: "Kamera"
                    icon: 0xE412
                    fill: root.tab === 0 ? ThemeHelpers.primaryColor : "transparent"
                    foreground: root.tab === 0 ? ThemeHelpers.onPrimary : ThemeHelpers.primaryColor
                    borderColor: ThemeHelpers.primaryColor
                    borderWidth: 1
                    onActivated: root.tab = 0
                }
                ButtonSurface {
                    objectName: "scannerTabUpload"
                    label: "Datei hochladen"
                    icon: 0xE2C6
                    fill: root.tab === 1 ? ThemeHelpers.primaryColor : "transparent"
                    foreground: root.tab === 1 ? ThemeHelpers.onPrimary : ThemeHelpers.primaryColor
                    borderColor: ThemeHelpers.primaryColor
                    borderWidth: 1
                    onActivated: root.tab = 1
                }
            }

            Item {
                id: body
                width: parent.width
                height: parent.height - y

                Loader {
                    anchors.fill: parent
                    active: !root.analysing && root.tab === 0
                    sourceComponent: UnifiedCameraView {
                        radius: 12
                        capturedAction: bytes => root.deliver(bytes)
                    }
                }

                Column {
                    objectName: "scannerUpload"
                    visible: !root.analysing && root.tab === 1
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 16
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        codePoint: 0xE2C6
                        size: 48
                        color: ThemeHelpers.onPrimaryContainer
                    }
                    TextBodyMedium {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.onPrimaryContainer
                        text: "Wähle ein Foto oder einen Scan des Rezepts (JPG, PNG oder BMP)."
                    }
                    ButtonPrimary {
                        objectName: "scannerPickFile"
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: "Datei auswählen"
                        icon: 0xE2C8
                        pressAction: () => chooser.open()
                    }
                }

                Column {
                    objectName: "scannerAnalysing"
                    visible: root.analysing
                    anchors.fill: parent
                    spacing: 12
                    Image {
                        id: preview
                        objectName: "scannerPreview"
                        width: parent.width
                        height: parent.height - analysingRow.height - 12
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    Row {
                        id: analysingRow
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        ProgressRing { width: 20; height: 20; anchors.verticalCenter: parent.verticalCenter }
                        TextBodyMedium {
                            objectName: "scannerAnalysingText"
                            anchors.verticalCenter: parent.verticalCenter
                            color: ThemeHelpers.onPrimaryContainer
                            text: "Rezept wird analysiert."
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: chooser
        objectName: "scannerFileChooser"
        title: "Rezept auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Bilder (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.bmp *.BMP *.webp *.WEBP)"]
        onAccepted: root.deliverFile(selectedFile.toString())
    }
}
