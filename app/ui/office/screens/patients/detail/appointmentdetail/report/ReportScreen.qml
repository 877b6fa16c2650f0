import QtQuick
import Halvex

// The report of one appointment: the text (kept as a draft on this device while typing), the AI
// improvement, taking over the previous report and the restored-draft notice. "Speichern" stores it and
// returns the text to the opener; "Abbrechen" throws the unsaved text away.
StackedDetailScreen {
    id: screen
    objectName: "reportScreen"
    property string routeName: "ReportRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property ReportPage model: ReportPage {}

    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: model.dispose()
    Connections {
        target: screen.model
        function onCloseRequested(result) {
            if (screen.router && screen.router.canPop) screen.router.pop(result)
            else screen.popPage()
        }
    }

    detailBuilder: Component {
        DetailScreen {
            title: screen.model.title
            breadcrumbId: screen.model.breadcrumbId
            primaryActionLabel: screen.model.saving ? "Speichert..." : "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: screen.model.saving ? null : () => screen.model.save()
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.model.cancel()
            body: Component {
                Section {
                    objectName: "reportCard"
                    title: "Bericht"
                    icon: 0xE873
                    padding: 16
                    Column {
                        width: parent.width
                        spacing: 16
                        FieldText {
                            id: field
                            objectName: "reportField"
                            width: parent.width
                            label: "Bericht"
                            textColor: ThemeHelpers.onPrimary
                            controller: screen.model.report
                            multiline: true
                            minLines: 8
                            maxLines: 1000
                            Timer {
                                // Focus moves in once the page has settled, if the field is still there.
                                interval: 300
                                running: true
                                onTriggered: if (field.visible && field.Window.window) field.focusInput()
                            }
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 12
                            ButtonPrimary {
                                objectName: "reportAiButton"
                                label: screen.model.aiRunning ? "KI läuft..." : "Mit KI verbessern"
                                icon: 0xE65F
                                pressAction: () => screen.model.improveWithAi()
                            }
                            ButtonOutlined {
                                objectName: "reportPreviousButton"
                                visible: screen.model.hasPreviousReport
                                label: "Vorherigen übernehmen"
                                icon: 0xE889
                                pressAction: screen.model.aiRunning ? null : () => screen.model.applyPreviousReport()
                            }
                        }
                        Column {
                            objectName: "reportDraftNotice"
                            visible: screen.model.draftRestored
                            width: parent.width
                            spacing: 8
                            TextBodyMedium {
                                anchors.horizontalCenter: parent.horizontalCenter
                                color: ThemeHelpers.onPrimary
                                text: "Ungespeicherter Entwurf wiederhergestellt."
                            }
                            ButtonOutlined {
                                objectName: "reportDiscardButton"
                                anchors.horizontalCenter: parent.horizontalCenter
                                label: "Entwurf verwerfen"
                                icon: Icons.Delete
                                pressAction: screen.model.aiRunning ? null : () => screen.model.discardDraft()
                            }
                        }
                    }
                }
            }
        }
    }
}
