import QtQuick
import Halvex

// "Rezept scannen": the paper prescription captured through the capture tabs (camera with upload,
// document scanner). The captured image goes once to captureAction, unchanged and not awaited; the
// dialog then shows it under the analysing animation until whoever opened it closes it. "Spiegeln"
// flips only the preview.
DialogFullResponsive {
    id: root
    objectName: "prescriptionScanner"
    property var captureAction: null
    property var capturedImage: null
    property bool mirrored: false
    readonly property bool analysing: capturedImage !== null

    function deliver(bytes) {
        if (analysing || !bytes || bytes.byteLength === 0) return
        capturedImage = bytes
        if (typeof captureAction === "function") captureAction(bytes)
    }

    child: Component {
        CaptureDialogPage {
            objectName: "prescriptionScannerPage"
            title: "Rezept scannen"
            captureHint: "Halte das Rezept vor die Kamera und klicke den Button zum Fotografieren — oder lade ein vorhandenes Bild oder PDF hoch."
            analysingHint: "Rezept wird analysiert."
            analysing: root.analysing
            imageUrl: root.analysing ? CapturedFile.dataUrl(root.capturedImage) : ""
            mirrored: root.mirrored
            capturedAction: bytes => root.deliver(bytes)
            closeAction: () => DialogHost.closeDialogOf(root)
            onMirrorToggled: root.mirrored = !root.mirrored
        }
    }
}
