import QtQuick
import Halvex

// The patient import: a drop zone for the file, the preview of the patients it gives, the write, and
// the count of those stored.
Item {
    id: step
    objectName: "onboardingImportStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingImportModel model: viewModel ? viewModel.importStep : null
    readonly property string phase: model ? model.phase : "idle"

    implicitHeight: shown.implicitHeight
    width: parent ? parent.width : 600

    Loader {
        id: shown
        width: parent.width
        sourceComponent: step.phase === "mapping" ? mappingView
                       : step.phase === "importing" ? importingView
                       : step.phase === "finished" ? finishedView : idleView
    }

    component ErrorLine: TextBodySmall {
        width: parent ? parent.width : 0
        visible: text !== ""
        wrapMode: Text.WordWrap
        color: ThemeHelpers.error
    }

    Component {
        id: idleView
        WizardStepShell {
            objectName: "importIdle"
            icon: 0xE7FB
            eyebrow: "Patienten"
            title: "Bestandspatienten übernehmen?"
            description: "Lade eine CSV- oder Excel-Datei mit einer Kopfzeile hoch — halvex erkennt automatisch, welche Spalte zu welchem Feld gehört. Du kannst das auch überspringen."
            Column {
                width: parent.width
                spacing: 16
                DottedBorderBox {
                    objectName: "importDropZone"
                    tapAction: () => step.model.pickImportFile()
                    Column {
                        width: parent.width
                        spacing: 8
                        VamorIcon { codePoint: 0xE9FC; size: 36; color: ThemeHelpers.primaryColor; anchors.horizontalCenter: parent.horizontalCenter }
                        TextTitleSmall {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "Datei auswählen (.csv oder .xlsx)"
                            onPrimaryContainer: true
                        }
                        TextBodySmall {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Erwartet: Kopfzeile mit z. B. Vorname, Nachname, Geburtsdatum, Telefon …"
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 8
                    VamorIcon { id: privacyIcon; codePoint: 0xF0DC; size: 18; color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7) }
                    TextBodySmall {
                        width: parent.width - privacyIcon.width - 8
                        wrapMode: Text.WordWrap
                        text: "Datenschutz: Die Datei wird lokal verarbeitet. Für den Zuordnungs-Vorschlag werden nur die Spaltenüberschriften an die KI übertragen — niemals Patientendaten."
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                    }
                }
                ErrorLine { objectName: "importError"; text: step.model ? step.model.error : "" }
            }
        }
    }

    Component {
        id: mappingView
        WizardStepShell {
            objectName: "importMapping"
            icon: 0xE7FB
            eyebrow: "Patienten"
            title: "Vorschau"
            description: step.model ? step.model.description : ""
            Column {
                width: parent.width
                spacing: 12
                Column {
                    visible: step.model && step.model.mappingLoading
                    width: parent.width
                    spacing: 10
                    ProgressRing { width: 32; height: 32; anchors.horizontalCenter: parent.horizontalCenter }
                    TextBodySmall {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Spalten werden zugeordnet — dabei werden nur die Spaltenüberschriften an die KI übertragen …"
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                    }
                }
                Column {
                    id: preview
                    objectName: "importPreview"
                    visible: step.model && !step.model.mappingLoading
                    width: parent.width
                    spacing: 6
                    readonly property bool any: step.model ? step.model.previewCount > 0 : false
                    TextTitleSmall {
                        objectName: "importPreviewHeading"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: step.model ? step.model.previewHeading : ""
                        onPrimaryContainer: true
                    }
                    TableHeader {
                        visible: preview.any
                        width: parent.width
                        onPrimaryContainer: true
                        blurredBackground: false
                        transparentBackground: true
                        sidePadding: 8
                        compact: true
                        columns: [{ title: "Name", weight: 3 }, { title: "Geburtsdatum", weight: 2 },
                                  { title: "Kontakt", weight: 3 }, { title: "Ort", weight: 2 }]
                    }
                    Repeater {
                        model: preview.any ? step.model.previewRows : []
                        // A body row of the table, its cells weighted like the header's.
                        Item {
                            id: previewRow
                            required property var modelData
                            objectName: "importPreviewRow"
                            width: preview.width
                            height: 36
                            readonly property var cells: [{ text: modelData.name, weight: 3 }, { text: modelData.birthDate, weight: 2 },
                                                          { text: modelData.contact, weight: 3 }, { text: modelData.place, weight: 2 }]
                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 8
                                Repeater {
                                    model: previewRow.cells
                                    TextBodySmall {
                                        required property var modelData
                                        width: (previewRow.width - 8) * modelData.weight / 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        rightPadding: 8
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        text: modelData.text
                                        onPrimaryContainer: true
                                    }
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.08)
                            }
                        }
                    }
                    TextBodySmall {
                        objectName: "importPreviewMore"
                        visible: text !== ""
                        text: step.model ? step.model.previewMoreLine : ""
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                    }
                    Repeater {
                        model: step.model ? step.model.previewNotes : []
                        TextBodySmall {
                            required property string modelData
                            objectName: "importPreviewNote"
                            width: preview.width
                            wrapMode: Text.WordWrap
                            text: modelData
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                        }
                    }
                    TextBodySmall {
                        visible: !preview.any
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "Mindestens eine Spalte muss dem Vor- oder Nachnamen (oder dem kompletten Namen) zugeordnet sein."
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                    }
                }
                ErrorLine { objectName: "importError"; text: step.model ? step.model.error : "" }
            }
        }
    }

    Component {
        id: importingView
        Column {
            objectName: "importImporting"
            topPadding: 48
            bottomPadding: 48
            spacing: 12
            ProgressRing { width: 36; height: 36; anchors.horizontalCenter: parent.horizontalCenter }
            TextBodyMedium {
                width: step.width
                horizontalAlignment: Text.AlignHCenter
                text: "Patienten werden importiert …"
                onPrimaryContainer: true
            }
        }
    }

    Component {
        id: finishedView
        Column {
            objectName: "importFinished"
            topPadding: 40
            bottomPadding: 40
            leftPadding: 24
            rightPadding: 24
            spacing: 10
            readonly property real lineWidth: step.width - 48
            VamorIcon { codePoint: 0xE86C; size: 56; color: ThemeHelpers.primaryColor; anchors.horizontalCenter: parent.horizontalCenter }
            TextTitleLarge {
                objectName: "importFinishedTitle"
                width: parent.lineWidth
                horizontalAlignment: Text.AlignHCenter
                text: step.model ? step.model.finishedTitle : ""
                onPrimaryContainer: true
            }
            Repeater {
                model: step.model ? [step.model.finishedSkippedLine, step.model.finishedExistingLine].concat(step.model.finishedNotes).filter(t => t !== "") : []
                TextBodySmall {
                    required property string modelData
                    objectName: "importFinishedLine"
                    width: parent.lineWidth
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: modelData
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                }
            }
            TextBodySmall {
                width: parent.lineWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Die Patienten findest du jetzt im Bereich \"Patienten\"."
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
            }
        }
    }
}
