import QtQuick
import Qt.labs.lottieqt
import Qt5Compat.GraphicalEffects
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
        Item {
            id: page
            objectName: "patientScannerPage"

            Item {
                id: header
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                height: 48
                ButtonIconBack {
                    id: back
                    objectName: "patientScannerBack"
                    anchors.verticalCenter: parent.verticalCenter
                    color: ThemeHelpers.onSecondary
                    pressAction: () => DialogHost.closeDialogOf(root)
                }
                TextTitleLarge {
                    objectName: "patientScannerTitle"
                    anchors { left: back.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                    elide: Text.ElideRight
                    color: ThemeHelpers.onSecondary
                    text: "Ausweis oder Visitenkarte scannen"
                }
            }

            TextBodyMedium {
                id: instruction
                objectName: "patientScannerInstruction"
                anchors { left: parent.left; right: parent.right; top: header.bottom; leftMargin: 24; rightMargin: 24; topMargin: 4 }
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onSecondary
                text: scan.analysing
                      ? "Ausweis oder Visitenkarte wird analysiert."
                      : "Halte den Ausweis oder die Visitenkarte vor die Kamera und klicke den Button zum Fotografieren — oder lade ein vorhandenes Bild oder PDF hoch."
            }

            Rectangle {
                id: frame
                objectName: "patientScannerFrame"
                anchors { left: parent.left; right: parent.right; top: instruction.bottom; bottom: parent.bottom
                          leftMargin: 16; rightMargin: 16; topMargin: 16; bottomMargin: 16 }
                radius: 32
                color: ThemeHelpers.primaryContainer
                clip: true
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: OpacityMask {
                    maskSource: Rectangle { width: frame.width; height: frame.height; radius: frame.radius }
                }

                CaptureTabs {
                    objectName: "patientScannerTabs"
                    visible: !scan.analysing
                    enabled: visible
                    anchors.fill: parent
                    anchors.margins: 16
                    capturedAction: bytes => scan.capture(bytes)
                    cardReadAction: root.cardReadAction
                    cardBusy: root.cardBusy
                    showDataProtectionHint: true
                    showUploadButton: true
                }

                Item {
                    id: analysingView
                    objectName: "patientScannerAnalysing"
                    visible: scan.analysing
                    anchors.fill: parent

                    Image {
                        id: captured
                        objectName: "patientScannerImage"
                        anchors.fill: parent
                        source: scan.imageUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        transform: Scale {
                            origin.x: captured.width / 2
                            xScale: scan.mirroredDisplay ? -1 : 1
                        }
                    }

                    Row {
                        objectName: "patientScannerAnimations"
                        anchors.centerIn: parent
                        spacing: 0
                        readonly property real side: Math.min(analysingView.width / 2, analysingView.height) * 0.8
                        Repeater {
                            model: 2
                            LottieAnimation {
                                width: parent.side
                                height: parent.side
                                source: "qrc:/assets/animations/analyzing_image2.json"
                                loops: LottieAnimation.Infinite
                                autoPlay: true
                            }
                        }
                    }

                    TooltipDefault {
                        anchors { top: parent.top; right: parent.right; margins: 16 }
                        message: "Spiegeln"
                        Rectangle {
                            objectName: "patientScannerMirror"
                            implicitWidth: 48
                            implicitHeight: 48
                            radius: 24
                            color: Qt.rgba(0, 0, 0, 0.45)
                            Icon { anchors.centerIn: parent; codePoint: 0xE3E8; size: 24; color: "#FFFFFF" }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: scan.toggleMirror()
                            }
                        }
                    }
                }
            }
        }
    }
}
