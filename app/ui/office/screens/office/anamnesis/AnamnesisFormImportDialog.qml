import QtQuick
import Qt.labs.lottieqt
import Qt5Compat.GraphicalEffects
import Halvex

// "Bogen importieren": a paper anamnesis form photographed, scanned or uploaded (PDF or picture) and
// read by the form analysis; the recognised fields go back to the editor as the dialog's result. The
// back button closes it without a result; an analysis still running then has no effect.
DialogFullResponsive {
    id: root
    objectName: "anamnesisFormImportDialog"
    property var editor: null
    property bool skipComplaintQuestions: false
    readonly property alias controller: importer

    AnamnesisFormImportController {
        id: importer
        editor: root.editor
        skipComplaintQuestions: root.skipComplaintQuestions
        onFinished: result => DialogHost.closeDialogOf(root, result, true)
    }
    function back() {
        importer.close()
        DialogHost.closeDialogOf(root)
    }

    child: Component {
        Item {
            id: page
            objectName: "anamnesisImportPage"

            Item {
                id: header
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                height: 48
                ButtonIconBack {
                    id: backButton
                    objectName: "anamnesisImportBack"
                    anchors.verticalCenter: parent.verticalCenter
                    color: ThemeHelpers.onSecondary
                    pressAction: () => root.back()
                }
                TextTitleLarge {
                    objectName: "anamnesisImportTitle"
                    anchors { left: backButton.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                    elide: Text.ElideRight
                    color: ThemeHelpers.onSecondary
                    text: "Bogen importieren"
                }
            }

            TextBodyMedium {
                id: instruction
                objectName: "anamnesisImportInstruction"
                anchors { left: parent.left; right: parent.right; top: header.bottom; leftMargin: 24; rightMargin: 24; topMargin: 4 }
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onSecondary
                text: importer.analysing
                      ? "Der Bogen wird ausgelesen — die Felder erscheinen gleich im Editor."
                      : "Bestehenden Anamnesebogen fotografieren, scannen oder als Datei hochladen — die Felder werden übernommen."
            }

            Rectangle {
                id: frame
                objectName: "anamnesisImportFrame"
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
                    objectName: "anamnesisImportTabs"
                    visible: !importer.analysing
                    enabled: visible
                    anchors.fill: parent
                    anchors.margins: 16
                    capturedAction: bytes => importer.capture(bytes)
                    filePickAction: () => importer.pickFile()
                    showPrivacyNotice: false
                    showUploadButton: false
                }

                Item {
                    id: analysingView
                    objectName: "anamnesisImportAnalysing"
                    visible: importer.analysing
                    anchors.fill: parent

                    Column {
                        objectName: "anamnesisImportPdfProgress"
                        visible: importer.imageUrl === ""
                        anchors.centerIn: parent
                        spacing: 16
                        ProgressRing { width: 48; height: 48; anchors.horizontalCenter: parent.horizontalCenter }
                        TextBodyLarge {
                            text: "Bogen wird ausgelesen…"
                            color: ThemeHelpers.onPrimaryContainer
                        }
                    }
                    Image {
                        objectName: "anamnesisImportImage"
                        visible: importer.imageUrl !== ""
                        anchors.fill: parent
                        source: importer.imageUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Row {
                        objectName: "anamnesisImportAnimations"
                        visible: importer.imageUrl !== ""
                        anchors.centerIn: parent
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
                }
            }
        }
    }
}
