import QtQuick
import Halvex

// "Terminanfragen": the appointments patients booked online that await the practice, earliest first.
// Each row confirms or declines its request (a past one can only be declined); a tap beside the
// buttons opens the appointment.
SystemUiOverlayThemed {
    id: screen
    objectName: "appointmentRequestsScreen"
    property string routeName: "AppointmentRequestsRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property AppointmentRequestsViewModel model: AppointmentRequestsViewModel {}
    // Read anew with every state and every change of the running set.
    readonly property var rows: model && model.state && model.runningCount >= 0 ? model.rows() : []

    showBackgroundImage: true
    backgroundImage: "assets/images/background/therapist_male.webp"
    Component.onCompleted: if (model) model.attachContext(screen)
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    // Asks before a request is declined; "Ablehnen" runs the decline.
    function confirmDecline(id) { if (model) model.askDecline(id) }

    VamorSafeArea {
        anchors.fill: parent
        Flickable {
            id: scroll
            objectName: "requestsScroll"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height + 16 + 44
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Column {
                id: column
                x: 16
                y: 16
                width: scroll.width - 32
                spacing: 16
                Row {
                    spacing: 8
                    ButtonIconBack {
                        objectName: "requestsBack"
                        anchors.verticalCenter: parent.verticalCenter
                        color: ThemeHelpers.onPrimary
                        pressAction: () => Navigation.popOnce(screen)
                    }
                    TextPageTitle {
                        objectName: "requestsTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Terminanfragen"
                        color: ThemeHelpers.onPrimary
                    }
                }
                Section {
                    objectName: "requestsSection"
                    width: parent.width
                    blurred: true
                    title: "Terminanfragen"
                    subtitle: "Offene Online-Buchungen bestätigen"
                    icon: 0xF238
                    Column {
                        x: 16
                        width: parent.width - 32
                        TextEmptyList {
                            objectName: "requestsEmpty"
                            visible: screen.rows.length === 0
                            width: parent.width
                            message: "Keine offenen Terminanfragen."
                            icon: 0xF238
                            color: ThemeHelpers.onPrimary
                        }
                        Repeater {
                            model: screen.rows
                            delegate: Column {
                                id: entry
                                required property var modelData
                                required property int index
                                width: parent.width
                                SectionDivider {
                                    visible: entry.index > 0
                                    width: parent.width
                                }
                                AppointmentRequestRow {
                                    objectName: "requestRow" + entry.index
                                    width: parent.width
                                    name: entry.modelData.name
                                    subline: entry.modelData.subline
                                    past: entry.modelData.past
                                    busy: entry.modelData.busy
                                    openAction: () => screen.model.open(entry.modelData.id)
                                    confirmAction: () => screen.model.confirmById(entry.modelData.id)
                                    declineAction: () => screen.confirmDecline(entry.modelData.id)
                                }
                            }
                        }
                        Item { width: 1; height: 16 }
                    }
                }
            }
        }
    }
}
