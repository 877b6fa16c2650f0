import QtQuick
import Halvex

// "Neuer Warteeintrag" / "Warteeintrag bearbeiten": the patient's availability as free text with its
// week preview, the preferred therapist, the appointment length, the urgency, the validity and a note.
// Saving closes the page; going back with unsaved changes asks first.
StackedDetailScreen {
    id: screen
    objectName: "waitlistEntryScreen"
    property string routeName: "WaitlistEntryRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property WaitlistEntryViewModel model: WaitlistEntryViewModel {}
    readonly property var s: model ? model.state : ({})
    property bool discardDialogOpen: false

    viewModel: model
    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    Connections {
        target: screen.model
        function onCloseRequested() { screen.popPage() }
    }

    function escapeHandled() {
        if (!model || !model.unsavedChanges) return false
        goBack()
        return true
    }
    // Back: at once without unsaved changes, else after the discard question.
    function goBack() {
        if (!model || !model.unsavedChanges) {
            screen.popPage()
            return
        }
        if (discardDialogOpen) return
        discardDialogOpen = true
        DialogHost.showDialog("DialogDiscardChanges", { discardAction: () => screen.popPage() })
            .then(() => { screen.discardDialogOpen = false })
    }
    function askDelete() {
        DialogHost.showDialog("DialogAlert", {
            title: "Warteeintrag löschen?",
            message: screen.s.deleteMessage || "",
            confirmLabel: "Löschen",
            cancelLabel: "Abbrechen",
            destructive: true,
            maximumWidth: 380
        }).then(confirmed => { if (confirmed === true && screen.model) screen.model.deleteAndClose() })
    }

    detailBuilder: Component {
        DetailScreen {
            heroTag: "waitlist-entry"
            title: screen.s.title || ""
            backAction: () => screen.goBack()
            primaryActionLabel: "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: screen.s.saving || screen.s.loading ? null : () => screen.model.saveAndClose()
            action1Label: screen.s.hasEntry ? "Löschen" : ""
            action1Icon: screen.s.hasEntry ? Icons.Delete : 0
            action1: screen.s.hasEntry ? () => screen.askDelete() : null
            body: Component {
                Item {
                    width: parent ? parent.width : 0
                    height: screen.s.loading ? 200 : content.height
                    ProgressRing {
                        objectName: "entryLoading"
                        visible: !!screen.s.loading
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                    }
                    Column {
                        id: content
                        visible: !screen.s.loading
                        width: parent.width
                        spacing: 16
                        Section {
                            objectName: "availabilitySection"
                            width: parent.width
                            title: screen.s.patientTitle || ""
                            subtitle: "Wartet auf einen Termin"
                            icon: Icons.Person
                            Column {
                                x: 16
                                width: parent.width - 32
                                Loader {
                                    width: parent.width
                                    active: !screen.s.loading
                                    sourceComponent: FieldText {
                                        objectName: "availabilityField"
                                        width: parent ? parent.width : 0
                                        label: "Verfügbarkeit"
                                        hint: "z. B. Jeden Mittwoch und Freitag ab 17 Uhr"
                                        multiline: true
                                        minLines: 1
                                        maxLines: 4
                                        autofocus: true
                                        controller: screen.model ? screen.model.availability : null
                                    }
                                }
                                Item { width: 1; height: 16 }
                            }
                        }
                        WaitlistAvailabilityPreview {
                            width: parent.width
                            availabilityText: screen.model ? screen.model.availability.text : ""
                            validityDays: screen.s.validityDays || 7
                            startHour: screen.s.previewStartHour === undefined ? 8 : screen.s.previewStartHour
                            endHour: screen.s.previewEndHour === undefined ? 20 : screen.s.previewEndHour
                            showWeekends: !!screen.s.previewShowWeekends
                            blockColor: screen.s.previewColor || "transparent"
                        }
                        Section {
                            objectName: "entryDetailsSection"
                            width: parent.width
                            Column {
                                x: 16
                                width: parent.width - 32
                                spacing: 12
                                Item { width: 1; height: 4 }
                                FieldDropDown {
                                    objectName: "therapistDropDown"
                                    visible: !!screen.s.showsTherapist
                                    width: parent.width
                                    onDark: true
                                    label: "Bevorzugter Therapeut"
                                    items: (screen.s.therapistItems || []).map(o => o.value)
                                    itemLabel: v => screen.labelOf(screen.s.therapistItems, v)
                                    value: screen.s.therapistValue === undefined ? -1 : screen.s.therapistValue
                                    changedAction: v => screen.model.setTherapist(v)
                                }
                                FieldDropDown {
                                    objectName: "durationDropDown"
                                    visible: !!screen.s.showsDuration
                                    width: parent.width
                                    onDark: true
                                    label: "Terminlänge"
                                    items: (screen.s.durationItems || []).map(o => o.value)
                                    itemLabel: v => screen.labelOf(screen.s.durationItems, v)
                                    value: screen.s.appointmentMinutes || 60
                                    changedAction: v => screen.model.setAppointmentMinutes(v === null || v === undefined ? 60 : v)
                                }
                                TextBodySmall {
                                    text: "Dringlichkeit"
                                    color: ThemeHelpers.onPrimary
                                }
                                Row {
                                    spacing: 8
                                    UrgencyChip {
                                        objectName: "urgencyNormal"
                                        label: "Normal"
                                        selected: screen.s.urgency !== "high"
                                        onTapped: screen.model.setUrgency("normal")
                                    }
                                    UrgencyChip {
                                        objectName: "urgencyHigh"
                                        label: "Hoch"
                                        selected: screen.s.urgency === "high"
                                        onTapped: screen.model.setUrgency("high")
                                    }
                                }
                                FieldDropDown {
                                    objectName: "validityDropDown"
                                    width: parent.width
                                    onDark: true
                                    label: "Gültig für (Tage, max. 14)"
                                    items: (screen.s.validityItems || []).map(o => o.value)
                                    itemLabel: v => screen.labelOf(screen.s.validityItems, v)
                                    value: screen.s.validityDays || 7
                                    changedAction: v => screen.model.setDuration(v === null || v === undefined ? 14 : v)
                                }
                                FieldText {
                                    objectName: "noteField"
                                    width: parent.width
                                    label: "Notiz"
                                    multiline: true
                                    minLines: 1
                                    maxLines: 3
                                    controller: screen.model ? screen.model.note : null
                                }
                                Item { width: 1; height: 8 }
                            }
                        }
                    }
                }
            }
        }
    }

    function labelOf(items, v) {
        for (const o of (items || [])) if (o.value === v) return o.label
        return v === null || v === undefined ? "" : String(v)
    }

    // One of the two urgency chips: outlined in the primary colour, filled with it when selected.
    component UrgencyChip: Rectangle {
        id: chip
        property string label: ""
        property bool selected: false
        signal tapped()
        width: chipRow.implicitWidth + 24
        height: 32
        radius: 8
        color: selected ? ThemeHelpers.primaryColor : ThemeHelpers.primaryContainer
        border.width: 1
        border.color: ThemeHelpers.primaryColor
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            VamorIcon {
                visible: chip.selected
                codePoint: Icons.Check
                size: 18
                color: ThemeHelpers.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            TextBodyMedium {
                text: chip.label
                color: chip.selected ? ThemeHelpers.onPrimary : Qt.rgba(0, 0, 0, 0.87)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.tapped()
        }
    }
}
