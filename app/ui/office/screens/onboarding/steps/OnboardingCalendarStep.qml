import QtQuick
import Halvex

// The calendar import: a drop zone for the .ics file, the export help, and once a file is read the
// therapist the appointments go to and a preview of the matched appointments.
Item {
    id: step
    objectName: "onboardingCalendarStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingCalendarModel model: viewModel ? viewModel.calendarStep : null
    readonly property color faint: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)

    implicitHeight: shown.implicitHeight
    width: parent ? parent.width : 600

    Loader {
        id: shown
        width: parent.width
        sourceComponent: !step.model ? null : step.model.loading ? loadingView : step.model.loaded ? loadedView : idleView
    }

    Component {
        id: loadingView
        Column {
            objectName: "calendarLoading"
            topPadding: 48
            bottomPadding: 48
            spacing: 12
            ProgressRing { width: 36; height: 36; color: ThemeHelpers.primaryColor; anchors.horizontalCenter: parent.horizontalCenter }
            TextBodyMedium {
                width: step.width
                horizontalAlignment: Text.AlignHCenter
                text: "Kalender wird gelesen …"
                onPrimaryContainer: true
            }
        }
    }

    Component {
        id: idleView
        WizardStepShell {
            objectName: "calendarIdle"
            icon: 0xEBCC
            eyebrow: "Termine"
            title: "Bestehende Termine übernehmen?"
            description: "Hattest du deine Termine bisher in Google, Apple oder Microsoft Kalender? Exportiere sie als .ics-Datei und lade sie hoch — die Termine werden über den Namen deinen Patienten zugeordnet. Du kannst das auch überspringen."
            Column {
                width: parent.width
                spacing: 14
                DottedBorderBox {
                    objectName: "calendarDropZone"
                    tapAction: () => step.model.pickCalendarFile()
                    Column {
                        width: parent.width
                        spacing: 8
                        VamorIcon { codePoint: 0xE9FC; size: 36; color: ThemeHelpers.primaryColor; anchors.horizontalCenter: parent.horizontalCenter }
                        TextTitleSmall {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "Kalender-Datei auswählen (.ics)"
                            onPrimaryContainer: true
                        }
                        TextBodySmall {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: "Nur zukünftige Termine werden übernommen. Termine ohne passenden Patienten werden übersprungen."
                            color: step.faint
                        }
                    }
                }
                Item {
                    objectName: "calendarExportHelp"
                    width: parent.width
                    height: helpRow.implicitHeight + 8
                    Row {
                        id: helpRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        VamorIcon { codePoint: 0xE8FD; size: 18; color: ThemeHelpers.primaryColor; anchors.verticalCenter: parent.verticalCenter }
                        TextBodyMedium {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Wie exportiere ich meinen Kalender?"
                            color: ThemeHelpers.primaryColor
                        }
                        VamorIcon { codePoint: 0xE5CC; size: 18; color: ThemeHelpers.primaryColor; anchors.verticalCenter: parent.verticalCenter }
                    }
                    MouseArea {
                        anchors.fill: helpRow
                        cursorShape: Qt.PointingHandCursor
                        onClicked: step.model.showExportHelp()
                    }
                }
                Row {
                    width: parent.width
                    spacing: 8
                    VamorIcon { id: privacyIcon; codePoint: 0xF0DC; size: 18; color: step.faint }
                    TextBodySmall {
                        width: parent.width - privacyIcon.width - 8
                        wrapMode: Text.WordWrap
                        text: "Datenschutz: Die Datei wird vollständig lokal verarbeitet — es werden keine Kalenderdaten übertragen."
                        color: step.faint
                    }
                }
                TextBodySmall {
                    objectName: "calendarError"
                    width: parent.width
                    visible: text !== ""
                    wrapMode: Text.WordWrap
                    text: step.model ? step.model.error : ""
                    color: ThemeHelpers.error
                }
            }
        }
    }

    Component {
        id: loadedView
        WizardStepShell {
            objectName: "calendarLoaded"
            icon: 0xEBCC
            eyebrow: "Termine"
            title: "Termine zuordnen"
            description: step.model ? step.model.description : ""
            Column {
                width: parent.width
                spacing: 10
                readonly property bool any: step.model ? step.model.matchedCount > 0 : false
                readonly property bool hasOptions: step.model ? step.model.therapistLabels.length > 0 : false
                TextBodyMedium {
                    visible: !parent.any
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Kein Termin konnte einem Patienten zugeordnet werden. Prüfe, ob die Patienten importiert wurden und die Namen in den Terminen stehen."
                    onPrimaryContainer: true
                }
                TextBodyMedium {
                    visible: parent.any && parent.hasOptions
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Wem sollen die importierten Termine zugewiesen werden?"
                    onPrimaryContainer: true
                }
                FieldDropDown {
                    objectName: "calendarTherapist"
                    visible: parent.any && parent.hasOptions
                    width: parent.width
                    label: "Therapeut"
                    items: step.model ? step.model.therapistLabels.map((_, i) => i) : []
                    value: step.model ? step.model.therapistIndex : 0
                    itemLabel: i => step.model && i !== null && i !== undefined ? step.model.therapistLabels[i] : ""
                    changedAction: i => step.model.setCalendarTherapistOption(i)
                }
                TextBodySmall {
                    visible: parent.any && !parent.hasOptions
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Lege zuerst einen Therapeuten an (Schritt zuvor), damit die Termine zugewiesen werden können."
                    color: ThemeHelpers.error
                }
                TextTitleSmall {
                    visible: parent.any
                    text: "Vorschau"
                    onPrimaryContainer: true
                }
                Repeater {
                    model: parent.any ? step.model.previewRows : []
                    Rectangle {
                        required property var modelData
                        objectName: "calendarPreviewRow"
                        width: parent.width
                        height: 40
                        radius: 8
                        color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.06)
                        VamorIcon { id: rowIcon; x: 10; anchors.verticalCenter: parent.verticalCenter; codePoint: 0xE7FB; size: 18; color: ThemeHelpers.primaryColor }
                        TextBodyMedium {
                            anchors.left: rowIcon.right
                            anchors.leftMargin: 10
                            anchors.right: startText.left
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: modelData.name
                            onPrimaryContainer: true
                        }
                        TextBodySmall {
                            id: startText
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.start
                            color: step.faint
                        }
                    }
                }
                TextBodySmall {
                    objectName: "calendarPreviewMore"
                    visible: text !== ""
                    text: step.model ? step.model.previewMoreLine : ""
                    color: step.faint
                }
            }
        }
    }
}
