import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// "KI-Scanner": a prescription, identity card or business card photographed, scanned or uploaded, or a
// health card read; the screen closes and opens the page the document belongs to.
DetailScreen {
    id: screen
    objectName: "aiScannerScreen"
    property string routeName: "AiScannerRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property AiScannerViewModel model: AiScannerViewModel {}

    heroTag: "ai_scanner"
    breadcrumbId: "ai_scanner"
    breadcrumbLabel: "KI-Scanner"
    title: "KI-Scanner"
    scrollable: false
    rawBody: true

    Component.onCompleted: if (model) model.attach(screen)
    Component.onDestruction: if (model) model.dispose()

    body: Component {
        Item {
            id: page
            objectName: "aiScannerBody"
            width: parent ? parent.width : 0

            TextBodyMedium {
                id: hint
                objectName: "aiScannerHint"
                // The free band under the title bar.
                anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: Math.max(72, screen.contentTop); leftMargin: 24; rightMargin: 24 }
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onPrimary
                text: screen.model.analysing
                      ? "Dokument wird analysiert …"
                      : "Rezept, Ausweis oder Visitenkarte einlesen — fotografieren, Bild oder PDF hochladen, scannen oder Karte ins Lesegerät stecken."
            }

            Rectangle {
                id: frame
                objectName: "aiScannerFrame"
                anchors { left: parent.left; right: parent.right; top: hint.bottom; bottom: parent.bottom; margins: 16 }
                radius: 32
                color: ThemeHelpers.primaryContainer
                clip: true
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: OpacityMask {
                    maskSource: Rectangle { width: frame.width; height: frame.height; radius: frame.radius }
                }

                Loader {
                    objectName: "aiScannerCapture"
                    anchors.fill: parent
                    anchors.margins: 16
                    active: !screen.model.analysing
                    sourceComponent: CaptureTabs {
                        objectName: "aiScannerTabs"
                        capturedAction: bytes => screen.model.capture(bytes)
                        cardReadAction: () => screen.model.readCard()
                        showPrivacyNotice: true
                        showUploadButton: true
                    }
                }

                CaptureAnalysingView {
                    objectName: "aiScannerAnalysing"
                    visible: screen.model.analysing
                    anchors.fill: parent
                    imageUrl: screen.model.imageUrl
                    mirrored: screen.model.mirrored
                    onMirrorToggled: screen.model.toggleMirror()
                }
            }
        }
    }
}
