import QtQuick
import Halvex

// The tab "Abwesenheiten": the year overview (six figures of the chosen year) and the therapist's absences
// touching that year, latest first. A row that may be changed opens the edit dialog on a click and has a
// delete button, drawn only while the pointer is over the row but working either way; requests offer
// "Übernehmen" to a person who moderates absences. The section keeps only the year and the row under the
// pointer; every change goes to the page's view model.
Column {
    id: root
    objectName: "absenceSection"
    property TherapistDetailPage model: null
    // The person may manage the therapist: rows can be changed (in request-only mode only requests).
    property bool canAdd: false
    property bool requestOnly: false
    property bool canApprove: false
    property color primaryColor: ThemeHelpers.primaryColor
    property color secondaryColor: ThemeHelpers.secondaryColor

    property int selectedYear: DatePicking.year(DatePicking.today())
    property var hoveredAbsenceId: null
    // {years, subtitle, tiles, rows, listSubtitle}; follows every change of the page.
    readonly property var values: {
        if (!model) return ({})
        model.page
        return model.absenceSection(selectedYear)
    }
    readonly property var tiles: values.tiles || []
    readonly property var rows: values.rows || []
    // Read by dialog answers that may come after the section is gone.
    readonly property bool shown: true

    spacing: 16

    function canEditRow(row) { return canAdd && (!requestOnly || row.requested === true) }
    function vm() { return model ? model.viewModel : null }

    function editRow(row) {
        const id = row.id
        // What the dialog opens with: only the fields changed from it are saved.
        const opened = { start: row.start, end: row.end, reason: row.reason }
        return DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/AbsenceDialog.qml", {
            title: row.requested ? "Antrag bearbeiten" : "Abwesenheit bearbeiten",
            hasInitialRange: true,
            initialStart: row.start,
            initialEnd: row.end,
            initialReason: row.reason,
            surfaceColor: root.primaryColor,
            accentColor: root.secondaryColor,
            submitAction: (start, end, reason) => {
                // The list follows an entry moved to another year.
                if (root.shown === true) root.selectedYear = start.getFullYear()
                if (root.vm()) root.vm().editAbsence(id, start, end, reason, opened)
            }
        })
    }
    function deleteRow(row) {
        const id = row.id
        const texts = row.requested
            ? (root.requestOnly
               ? { title: "Antrag zurückziehen", message: "Soll der Abwesenheits-Antrag zurückgezogen werden?", confirm: "Zurückziehen" }
               : { title: "Antrag ablehnen", message: "Soll der Abwesenheits-Antrag abgelehnt werden?", confirm: "Ablehnen" })
            : { title: "Abwesenheit löschen", message: "Bist du sicher, dass du diese Abwesenheit löschen möchtest?", confirm: "Löschen" }
        return DialogHost.showDialog("DialogAlert", {
            title: texts.title, message: texts.message, confirmLabel: texts.confirm, cancelLabel: "Abbrechen",
            destructive: true, maximumWidth: 380
        }).then(answer => {
            if (answer === true && root.shown === true && root.vm()) root.vm().deleteAbsence(id)
        })
    }

    Section {
        id: overview
        objectName: "yearOverview"
        width: parent.width
        title: "Jahresübersicht"
        subtitle: root.values.subtitle || ""
        icon: 0xEBCC
        padding: 16
        trailing: Component {
            FieldDropDown {
                objectName: "yearField"
                width: 110
                label: "Jahr"
                onDark: true
                items: root.values.years || []
                value: root.selectedYear
                itemLabel: v => String(v)
                changedAction: v => root.selectedYear = Number(v)
            }
        }
        ExpandedTileRows {
            objectName: "absenceTiles"
            width: parent.width
            tiles: [tile0, tile1, tile2, tile3, tile4, tile5]
        }
        Component { id: tile0; AbsenceStatTile { tile: root.tiles[0] || ({}) } }
        Component { id: tile1; AbsenceStatTile { tile: root.tiles[1] || ({}) } }
        Component { id: tile2; AbsenceStatTile { tile: root.tiles[2] || ({}) } }
        Component { id: tile3; AbsenceStatTile { tile: root.tiles[3] || ({}) } }
        Component { id: tile4; AbsenceStatTile { tile: root.tiles[4] || ({}) } }
        Component { id: tile5; AbsenceStatTile { tile: root.tiles[5] || ({}) } }
    }

    Section {
        objectName: "absenceList"
        width: parent.width
        title: "Abwesenheiten"
        subtitle: root.values.listSubtitle || ""
        icon: 0xE896
        padding: 16
        Column {
            width: parent.width
            TextEmptyList {
                objectName: "noAbsences"
                visible: root.rows.length === 0
                width: parent.width
                message: "Noch keine Abwesenheiten"
                icon: 0xE615
                color: ThemeHelpers.onPrimary
            }
            Repeater {
                model: root.rows
                delegate: Column {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property var row: modelData
                    readonly property bool editable: root.canEditRow(row)
                    readonly property bool hovered: root.hoveredAbsenceId === row.id
                    width: parent.width
                    TableRowDivider { visible: entry.index > 0 }
                    Item {
                        objectName: "absenceRow_" + entry.row.id
                        readonly property alias deleteButton: deleteButton
                        readonly property bool editable: entry.editable
                        width: parent.width
                        height: 64
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: entry.editable && entry.hovered ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.06) : "transparent"
                        }
                        HoverHandler {
                            enabled: entry.editable
                            onHoveredChanged: {
                                const next = hovered ? entry.row.id : (root.hoveredAbsenceId === entry.row.id ? null : root.hoveredAbsenceId)
                                if (next !== root.hoveredAbsenceId) root.hoveredAbsenceId = next
                            }
                        }
                        MouseArea {
                            objectName: "absenceRowArea"
                            anchors.fill: parent
                            enabled: entry.editable
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: root.editRow(entry.row)
                        }
                        Rectangle {
                            id: reasonTile
                            width: 44
                            height: 44
                            radius: 16
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08)
                            Icon {
                                anchors.centerIn: parent
                                codePoint: entry.row.icon
                                size: 22
                                color: ThemeHelpers.onPrimary
                            }
                        }
                        Row {
                            id: trailing
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 12
                            StatusPill {
                                objectName: "absenceStatus"
                                anchors.verticalCenter: parent.verticalCenter
                                label: entry.row.pill.label
                                color: entry.row.pill.color
                                tooltip: entry.row.pill.tooltip
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                TextBodyLarge {
                                    objectName: "absenceRange"
                                    anchors.right: parent.right
                                    text: entry.row.range
                                    color: ThemeHelpers.onPrimary
                                }
                                TextBodySmall {
                                    objectName: "absenceDuration"
                                    anchors.right: parent.right
                                    text: entry.row.duration
                                    color: ThemeHelpers.onPrimary
                                    opacity: 0.7
                                }
                            }
                            ButtonOutlined {
                                objectName: "approveAbsence"
                                visible: root.canApprove && entry.row.requested === true
                                anchors.verticalCenter: parent.verticalCenter
                                label: "Übernehmen"
                                pressAction: () => { if (root.vm()) root.vm().approveAbsence(entry.row.id) }
                            }
                            ButtonIcon {
                                id: deleteButton
                                objectName: "deleteAbsence"
                                visible: entry.editable
                                anchors.verticalCenter: parent.verticalCenter
                                icon: 0xE92E
                                color: ThemeHelpers.onPrimary
                                opacity: entry.hovered ? 1 : 0
                                pressAction: () => root.deleteRow(entry.row)
                            }
                        }
                        Column {
                            x: reasonTile.x + reasonTile.width + 12
                            width: Math.max(0, trailing.x - x - 8)
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            TextTitleMedium {
                                objectName: "absenceReason"
                                width: parent.width
                                text: entry.row.reasonLabel
                                color: ThemeHelpers.onPrimary
                                maxLines: 1
                            }
                            TextBodySmall {
                                objectName: "absenceLine"
                                width: parent.width
                                text: entry.row.line
                                color: ThemeHelpers.onPrimary
                                opacity: 0.8
                                maxLines: 1
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
}
