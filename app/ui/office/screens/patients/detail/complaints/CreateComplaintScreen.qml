import QtQuick
import Halvex

// The form of one new complaint with its drawing on the body figure; "Speichern" stores it and the
// page closes itself.
StackedDetailScreen {
    id: screen
    objectName: "createComplaintScreen"
    property string routeName: "CreateComplaintRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property CreateComplaintPage model: CreateComplaintPage {}

    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: model.dispose()
    Connections {
        target: screen.model
        function onCloseRequested() { screen.popPage() }
    }

    detailBuilder: Component {
        DetailScreen {
            heroTag: screen.model.heroTag
            title: "Beschwerde erstellen"
            breadcrumbId: screen.model.breadcrumbId
            primaryActionLabel: "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: screen.model.saving ? null : () => screen.model.save()
            body: Component {
                Item {
                    objectName: "complaintEditorFrame"
                    height: editor.implicitHeight
                    ComplaintEntryWidget {
                        id: editor
                        width: parent.width
                        number: 0
                        count: 1
                        entry: screen.model.entry
                        descriptionController: screen.model.description
                        pointAction: p => screen.model.addPoint(p)
                        resetAction: () => screen.model.clearPoints()
                        durationAction: d => screen.model.setDuration(d)
                        painLevelAction: v => screen.model.setPainLevel(v)
                        painCharacterAction: t => screen.model.togglePainCharacter(t)
                        operatedAction: v => screen.model.setOperated(v)
                    }
                }
            }
        }
    }
}
