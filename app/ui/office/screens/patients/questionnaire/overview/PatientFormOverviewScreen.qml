import QtQuick
import Halvex

// The questionnaire's first page: a welcome, the steps ahead and "Starten". The back key stays on the
// page; "Abbrechen" asks first. The view model leaves the page itself.
StackedDetailScreen {
    id: screen
    objectName: "patientFormOverviewScreen"
    property string routeName: "PatientFormOverviewRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    readonly property bool questionnairePage: true
    property PatientFormOverviewViewModel model: PatientFormOverviewViewModel {}
    readonly property PatientFormOverviewViewModel m: model

    viewModel: model
    function escapeHandled() { return true }

    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    detailBuilder: Component {
        DetailScreen {
            heroTag: "patient-form-overview"
            title: screen.m ? screen.m.title : ""
            crumbsShown: false
            hideBackButton: true
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => {}
            primaryActionLabel: "Starten"
            primaryActionIcon: Icons.ChevronRight
            primaryAction: screen.m && !screen.m.state.starting ? (() => screen.m.pressStart()) : null
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.m.pressCancel()
            body: Component {
                Item {
                    height: column.implicitHeight + 48
                    Column {
                        id: column
                        objectName: "overviewBody"
                        width: Math.min(560, parent.width - 32)
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 24
                        spacing: 16
                        TextTitleLarge {
                            width: parent.width
                            text: "Willkommen"
                            color: ThemeHelpers.onPrimary
                        }
                        TextBodyLarge {
                            objectName: "overviewIntro"
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: screen.m ? screen.m.intro : ""
                            color: ThemeHelpers.onPrimary
                        }
                        Repeater {
                            model: screen.m ? screen.m.steps : []
                            StepTile {
                                required property var modelData
                                objectName: "stepTile_" + modelData.key
                                width: parent.width
                                number: modelData.number
                                item: modelData
                                tapAction: () => screen.m.pressStart()
                            }
                        }
                        Row {
                            spacing: 8
                            Icon {
                                codePoint: Icons.Lock
                                size: 16
                                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            TextBodyMedium {
                                objectName: "overviewEncrypted"
                                text: screen.m ? screen.m.encryptedNote : ""
                                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                            }
                        }
                    }
                }
            }
        }
    }
}
