import QtQuick
import QtQuick.Controls.Basic
import Halvex

// One letter as it will be printed: the patient's header with the status pill, every page of the letter
// on white, the banner while the patient's address is incomplete, "Drucken" and "Als verschickt
// markieren" (asked first unless printed from here). Marking it as sent goes back to the letter list.
StackedDetailScreen {
    id: screen
    objectName: "briefversandDetailScreen"
    property string routeName: "BriefversandDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property BriefversandDetailViewModel model: BriefversandDetailViewModel {}
    property bool alive: true

    viewModel: model
    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: {
        alive = false
        if (model) model.dispose()
    }

    function markSent() {
        model.markSent().then(done => { if (done && screen.alive) screen.popPage() })
    }

    detailBuilder: Component {
        DetailScreen {
            readonly property BriefversandDetailViewModel m: screen.model
            heroTag: m ? m.pageId : ""
            breadcrumbId: m ? m.pageId : ""
            title: m ? m.title : ""
            breadcrumbLabel: m ? m.subject : ""
            backgroundColor: ThemeHelpers.primaryColor
            showBackgroundImage: false
            titleWidget: m && m.patientLoaded ? headerComponent : null
            primaryActionLabel: "Drucken"
            primaryActionIcon: Icons.Print
            primaryAction: () => screen.model.printLetter()
            action1Label: "Als verschickt markieren"
            action1Icon: 0xE163
            action1: m && m.isOpen ? (() => screen.markSent()) : null
            rawBody: true
            scrollable: false
            body: Component {
                Item {
                    id: preview
                    objectName: "letterPreview"
                    width: parent ? parent.width : 0
                    readonly property BriefversandDetailViewModel m: screen.model
                    Flickable {
                        id: flick
                        anchors.fill: parent
                        contentHeight: pages.height + 114 + 80
                        clip: true
                        Column {
                            id: pages
                            y: 114
                            width: Math.max(0, Math.min(900, preview.width - 32))
                            x: (preview.width - width) / 2
                            spacing: 16
                            Repeater {
                                model: preview.m ? preview.m.pageCount : 0
                                delegate: Rectangle {
                                    id: page
                                    required property int index
                                    objectName: "letterPage"
                                    width: pages.width
                                    height: Math.round(width * preview.m.pageAspect(index))
                                    color: "white"
                                    PdfImageItem {
                                        anchors.fill: parent
                                        image: preview.m.pageImage(page.index, Math.round(page.width * Screen.devicePixelRatio))
                                    }
                                }
                            }
                        }
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        running: preview.m !== null && preview.m.previewLoading
                        visible: running
                    }
                    Rectangle {
                        objectName: "letterAddressBanner"
                        visible: preview.m !== null && preview.m.showsBanner
                        x: 16
                        y: 114
                        width: preview.width - 32
                        height: bannerRow.implicitHeight + 32
                        radius: 16
                        color: "#C34A36"
                        Row {
                            id: bannerRow
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 12
                            Icon {
                                id: bannerIcon
                                codePoint: Icons.Warning
                                color: "white"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            TextBodyMedium {
                                width: parent.width - bannerIcon.width - bannerButton.width - 24
                                anchors.verticalCenter: parent.verticalCenter
                                wrapMode: Text.WordWrap
                                color: "white"
                                text: "Der Patient hat keine vollständige Anschrift — der Brief kann so nicht verschickt werden."
                            }
                            ButtonOutlined {
                                id: bannerButton
                                objectName: "letterCompleteAddress"
                                anchors.verticalCenter: parent.verticalCenter
                                label: "Adresse vervollständigen"
                                pressAction: preview.m && preview.m.patientLoaded ? (() => preview.m.openPatient()) : null
                            }
                        }
                    }
                }
            }
            Component {
                id: headerComponent
                PatientHeader {
                    readonly property BriefversandDetailViewModel m: screen.model
                    patient: m ? m.headerPatient : null
                    title: m ? m.headerTitle : ""
                    therapists: m ? m.therapists : []
                    insuranceLabel: m && m.headerPatient.insuranceLabel ? m.headerPatient.insuranceLabel : ""
                    avatarAction: () => screen.model.openPatient()
                    therapistAction: id => screen.model.openTherapist(id)
                    trailing: Component {
                        StatusPill {
                            objectName: "letterStatusPill"
                            label: screen.model ? screen.model.pillLabel : ""
                            color: screen.model ? screen.model.pillColor : "transparent"
                            tooltip: screen.model ? screen.model.pillTooltip : ""
                        }
                    }
                }
            }
        }
    }
}
