import QtQuick
import Halvex

// The roster of one therapist: a row per date (weekday and date, the day's shifts, edit and delete), a
// new entry or free text; "Speichern" stores the whole roster after the conflict step and closes the page.
// Leaving without saving drops the edits.
StackedDetailScreen {
    id: screen
    objectName: "shiftScheduleScreen"
    property string routeName: "ShiftScheduleRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property ShiftSchedulePage model: ShiftSchedulePage {}
    readonly property var pageValues: model.page
    readonly property color color: pageValues.color || ThemeHelpers.secondaryColor
    readonly property color darkColor: pageValues.darkColor || ThemeHelpers.primaryColor
    readonly property var days: pageValues.days || []
    readonly property string dialogUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/shifts/ShiftDayDialog.qml"
    property bool alive: true

    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: {
        alive = false
        model.dispose()
    }

    // The day dialog for a date of the roster, or for a new day (0).
    function openDay(day) {
        const d = model.dayDialog(day)
        return DialogHost.showDialog(dialogUrl, {
            color: d.color, darkColor: d.darkColor, initialDay: d.initialDay, isEditing: d.isEditing,
            initialRanges: d.initialRanges, otherDays: d.otherDays, firstDay: d.firstDay, lastDay: d.lastDay,
            saveAction: (chosen, ranges) => screen.model.upsertDay(chosen, ranges, day)
        }, false)
    }
    function save() {
        model.save().then(stored => { if (stored === true && screen.alive) screen.popPage() })
    }

    detailBuilder: Component {
        DetailScreen {
            heroTag: screen.pageValues.breadcrumbId || ""
            title: screen.pageValues.title || "Dienstplan"
            breadcrumbId: screen.pageValues.breadcrumbId || ""
            breadcrumbLabel: "Dienstplan"
            barColor: screen.color
            primaryActionLabel: "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: () => screen.save()
            body: Component {
                Column {
                    id: page
                    spacing: 16

                    Section {
                        objectName: "rosterSection"
                        width: page.width
                        title: "Dienstplan"
                        subtitle: "Schichten nach Datum"
                        icon: 0xEBCC
                        color: screen.darkColor
                        padding: 16
                        Column {
                            width: parent.width
                            spacing: 8
                            TextEmptyList {
                                objectName: "rosterEmpty"
                                visible: screen.days.length === 0
                                width: parent.width
                                message: "Noch keine Schichten – Eintrag erstellen"
                                icon: 0xEBCC
                                color: ThemeHelpers.onPrimary
                            }
                            Repeater {
                                model: screen.days
                                Column {
                                    id: dayRow
                                    required property var modelData
                                    required property int index
                                    width: parent.width
                                    TableRowDivider { visible: dayRow.index > 0 }
                                    TableBodyRow {
                                        objectName: "rosterDayRow"
                                        width: parent.width
                                        textColor: ThemeHelpers.onPrimary
                                        tapAction: () => screen.openDay(dayRow.modelData.day)
                                        cells: [
                                            { text: dayRow.modelData.label, weight: 2, maxLines: 1 },
                                            { text: dayRow.modelData.ranges.join("\n"), weight: 2,
                                              maxLines: Math.max(1, dayRow.modelData.ranges.length) },
                                            { editAction: true, width: 40, onAction: () => screen.openDay(dayRow.modelData.day) },
                                            { deleteAction: true, width: 40,
                                              onAction: () => screen.model.deleteDay(dayRow.modelData.day) }
                                        ]
                                    }
                                }
                            }
                            ButtonSecondary {
                                objectName: "rosterCreate"
                                anchors.horizontalCenter: parent.horizontalCenter
                                label: "Eintrag erstellen"
                                icon: Icons.Plus
                                backgroundColor: screen.color
                                pressAction: () => screen.openDay(0)
                            }
                        }
                    }

                    Section {
                        objectName: "rosterFreeText"
                        width: page.width
                        title: "Dienstplan per Freitext erstellen"
                        icon: 0xE0EE
                        padding: 16
                        FreeTextSubmitField {
                            width: parent.width
                            controller: screen.model.freeText
                            hint: "z. B.: 16.6. 8-12, 17.6. nachmittags, 18.6. frei"
                            submitAction: text => screen.model.applyFreeText(text)
                        }
                    }
                }
            }
        }
    }
}
