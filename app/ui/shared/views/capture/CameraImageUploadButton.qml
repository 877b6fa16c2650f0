import QtQuick
import QtQuick.Dialogs
import Halvex

// The round upload button on the camera pane: a picture file is handed over as it is, a PDF as the PNG
// of its first page. One file at a time.
Item {
    id: root
    objectName: "cameraImageUploadButton"
    property var capturedAction: null
    property bool busy: false
    readonly property alias fileChooser: chooser
    property bool _alive: true
    Component.onDestruction: _alive = false
    implicitWidth: 56
    implicitHeight: 56

    function press() {
        if (busy) return
        busy = true
        chooser.open()
    }
    // The chosen file (a file URL); empty when the user cancelled.
    function handlePicked(url) {
        if (!url) {
            busy = false
            return
        }
        CapturedFile.readUpload(url).then(result => {
            if (!root._alive) return
            if (result.error === "unreadable") {
                Toasts.logError(root, "Datei konnte nicht gelesen werden.")
            } else if (result.error === "pdf") {
                Toasts.logError(root, "Das PDF konnte nicht gelesen werden. Bitte als Bild hochladen.")
            } else if (typeof root.capturedAction === "function") {
                root.capturedAction(result.bytes)
            }
            root.busy = false
        })
    }

    TooltipDefault {
        anchors.fill: parent
        message: "Bild oder PDF hochladen"
        Rectangle {
            objectName: "cameraUploadButton"
            radius: width / 2
            color: ThemeHelpers.secondaryColor
            opacity: root.busy ? 0.6 : 1
            Icon { anchors.centerIn: parent; codePoint: 0xE2C6; size: 28; color: ThemeHelpers.onSecondary }
            MouseArea {
                anchors.fill: parent
                enabled: !root.busy
                cursorShape: Qt.PointingHandCursor
                onClicked: root.press()
            }
        }
    }

    FileDialog {
        id: chooser
        objectName: "cameraUploadChooser"
        title: "Bild oder PDF auswählen"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Bilder und PDF (*.pdf *.PDF *.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"]
        onAccepted: root.handlePicked(selectedFile.toString())
        onRejected: root.handlePicked("")
    }
}
