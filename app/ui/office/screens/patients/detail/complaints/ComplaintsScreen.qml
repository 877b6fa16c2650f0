import QtQuick
import Halvex

// One patient's complaints in two tabs, the active ones and the completed ones, each as a card with
// its drawing, the completion toggle and delete; "Erstellen" opens the form of a new complaint.
StackedDetailScreen {
    id: screen
    objectName: "complaintsScreen"
    property string routeName: "ComplaintsRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property ComplaintsPage model: ComplaintsPage {}
    readonly property var pageValues: model.page

    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: model.dispose()

    function confirmDelete(id) {
        DialogHost.showDialog("DialogAlert", {
            title: "Beschwerde löschen",
            message: "Möchtest du diese Beschwerde wirklich löschen?",
            confirmLabel: "Löschen",
            cancelLabel: "Abbrechen",
            destructive: true,
            maximumWidth: 380,
            confirmAction: () => screen.model.deleteComplaint(id)
        })
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            heroTag: screen.pageValues.heroTag || ""
            title: screen.pageValues.title || "Beschwerden"
            breadcrumbId: screen.pageValues.breadcrumbId || ""
            breadcrumbLabel: "Beschwerden"
            titleWidget: screen.pageValues.hasPatient ? headerComponent : null
            tabs: [{ label: "Aktuell", icon: 0 }, { label: "Abgeschlossen", icon: 0 }]
            tabViews: [activeComponent, completedComponent]
            primaryActionLabel: "Erstellen"
            primaryActionIcon: Icons.Plus
            primaryAction: () => screen.model.create()

            Component {
                id: headerComponent
                PatientHeader {
                    width: detail.tabsInToolbar && detail.titleMaxWidth > 0 ? Math.min(implicitWidth, detail.titleMaxWidth)
                                                                            : implicitWidth
                    patient: screen.pageValues.patient || null
                    title: screen.pageValues.title || ""
                    therapists: screen.pageValues.therapists || []
                    hideTherapists: !!screen.pageValues.hideTherapists
                    avatarAction: () => screen.model.openPatient()
                    therapistAction: screen.pageValues.hasTherapist ? (id => screen.model.openTherapist()) : null
                }
            }
            Component {
                id: activeComponent
                ComplaintsList {
                    objectName: "activeComplaints"
                    cards: screen.pageValues.active || []
                    emptyText: "Keine aktuellen Beschwerden"
                    toggleAction: id => screen.model.toggleCompleted(id)
                    deleteAction: id => screen.confirmDelete(id)
                }
            }
            Component {
                id: completedComponent
                ComplaintsList {
                    objectName: "completedComplaints"
                    cards: screen.pageValues.completed || []
                    emptyText: "Keine abgeschlossenen Beschwerden"
                    toggleAction: id => screen.model.toggleCompleted(id)
                    deleteAction: id => screen.confirmDelete(id)
                }
            }
        }
    }
}
