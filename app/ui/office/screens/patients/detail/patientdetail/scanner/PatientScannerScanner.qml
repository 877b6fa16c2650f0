import QtQuick
import Halvex

// "Ausweis oder Visitenkarte scannen": the capture tabs (camera with upload, document scanner, health
// card), then the captured image while it is analysed. The image is checked for mirroring first and
// then handed to captureAction; cardReadAction reads the health card. The dialog never closes itself
// after a capture: whoever opened it closes it when the processing ends.
DialogFullResponsive {
    id: root
    objectName: "patientScannerScanner"
    property var captureAction: null
    property var cardReadAction: null
    // The patient page: its card read in progress shows on the card tab.
    property QtObject page: null
    readonly property bool cardBusy: page ? page.cardReading : false
    readonly property alias controller: scan

    PatientScannerController {
        id: scan
        onDelivered: bytes => { if (typeof root.captureAction === "function") root.captureAction(bytes) }
    }

    child: Component {
        CaptureDialogPage {
            objectName: "patientScannerPage"
            title: "Ausweis oder Visitenkarte scannen"
            captureHint: "Halte den Ausweis oder die Visitenkarte vor die Kamera und klicke den Button zum Fotografieren — oder lade ein vorhandenes Bild oder PDF hoch."
            analysingHint: "Ausweis oder Visitenkarte wird analysiert."
            analysing: scan.analysing
            imageUrl: scan.imageUrl
            mirrored: scan.mirroredDisplay
            capturedAction: bytes => scan.capture(bytes)
            cardReadAction: root.cardReadAction
            cardBusy: root.cardBusy
            closeAction: () => DialogHost.closeDialogOf(root)
            onMirrorToggled: scan.toggleMirror()
        }
    }
}
