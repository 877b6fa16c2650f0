import QtQuick
import Halvex

// The table card of the patient lists: a header floating over the rows, separated by dividers, or the
// empty-state message. Columns by screen width: "Name", "Geburtsdatum" from 600, "Nächster Termin" from
// 800, "Telefon" from 950, "Adresse" (weight 2) from 1500, and "Therapeut" unless the practice has a
// single therapist; header and rows hide the same columns.
Item {
    id: root
    objectName: "patientTable"

    // Anything with rowAt(index) → patientListRow and a `state` that changes with each new list.
    property var viewModel: null
    property int count: 0
    property bool singleTherapist: false
    property real screenWidth: Window.width > 0 ? Window.width : width
    // The patient list: the patient picture with the proposal badge and a hero tag per row; the picker:
    // the table kit's avatar circle.
    property bool patientList: true
    property string emptyMessage: ""
    property real listTopMargin: 66
    property real listBottomMargin: 8
    // function(key, ascending) and function(index).
    property var sortAction: null
    property var tapAction: null

    function sortBy(key) { return ascending => { if (typeof root.sortAction === "function") root.sortAction(key, ascending) } }
    readonly property var headerColumns: {
        const out = [
            { title: "Name", weight: 1, sortable: true, onSort: sortBy("name") },
            { title: "Geburtsdatum", weight: 1, minScreenWidth: 600, sortable: true, onSort: sortBy("birthDate") },
            { title: "Telefon", weight: 1, minScreenWidth: 950 },
            { title: "Nächster Termin", weight: 1, minScreenWidth: 800, sortable: true, onSort: sortBy("nextAppointment") },
            { title: "Adresse", weight: 2, minScreenWidth: 1500 }
        ]
        if (!singleTherapist) out.push({ title: "Therapeut", weight: 1, sortable: true, onSort: sortBy("therapist") })
        return out
    }
    readonly property Item header: section.tableItem ? section.tableItem.header : null
    readonly property Item list: section.tableItem ? section.tableItem.list : null

    ShrinkableTableSection {
        id: section
        objectName: "patientTableSection"
        anchors.fill: parent
        screenWidth: root.screenWidth
        table: Component {
            Item {
                readonly property alias header: header
                readonly property alias list: list
                implicitHeight: section.height
                ListView {
                    id: list
                    objectName: "patientsList"
                    anchors.fill: parent
                    visible: root.count > 0
                    clip: true
                    topMargin: root.listTopMargin
                    bottomMargin: root.listBottomMargin
                    model: root.count
                    delegate: Column {
                        id: rowItem
                        required property int index
                        // read again with each new state
                        readonly property var row: { root.viewModel && root.viewModel.state; return root.viewModel ? root.viewModel.rowAt(index) : ({}) }
                        width: ListView.view.width
                        Component {
                            id: avatarName
                            Row {
                                spacing: 10
                                NavigationBadge {
                                    objectName: "patientAvatarBadge"
                                    width: 32
                                    height: 32
                                    badge: rowItem.row.pending ? { tone: MainNavBadgeTone.Warning } : null
                                    anchors.verticalCenter: parent.verticalCenter
                                    PatientAvatar { size: 32; patient: rowItem.row }
                                }
                                TextBodyMedium {
                                    width: parent.parent ? parent.parent.width - 42 : 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: rowItem.row.name || ""
                                    maxLines: 1
                                    onPrimaryContainer: true
                                    color: ThemeHelpers.onPrimary
                                }
                            }
                        }
                        Component {
                            id: therapistPill
                            Item {
                                // A Row leaves out cells without height: an empty cell keeps one line.
                                implicitHeight: Math.max(20, pill.height)
                                height: implicitHeight
                                StatusPill {
                                    id: pill
                                    objectName: "patientTherapistPill"
                                    visible: (rowItem.row.therapistName || "") !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    label: rowItem.row.therapistName || ""
                                    color: rowItem.row.therapistColor || ThemeHelpers.primaryColor
                                }
                            }
                        }
                        Component {
                            id: birthDate
                            Row {
                                spacing: 4
                                Item { width: 1; height: 20 }
                                TextBodyMedium {
                                    text: rowItem.row.birthDate || ""
                                    maxLines: 1
                                    onPrimaryContainer: true
                                    color: ThemeHelpers.onPrimary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                IconBirthday {
                                    objectName: "patientBirthdayIcon"
                                    visible: rowItem.row.birthdayToday === true
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                        TableBodyRow {
                            objectName: root.patientList ? "patient_" + (rowItem.row.id || 0) : "patientRow"
                            width: parent.width
                            screenWidth: root.screenWidth
                            textColor: ThemeHelpers.onPrimary
                            cells: {
                                const r = rowItem.row
                                const out = [
                                    root.patientList ? { weight: 1, child: avatarName }
                                                     : { weight: 1, text: r.name || "", avatar: true, avatarImagePath: r.imageUrl || "", maxLines: 1 },
                                    { weight: 1, minScreenWidth: 600, child: birthDate },
                                    // An empty text still takes its line (a zero-width space), so the cell keeps its place.
                                    { weight: 1, minScreenWidth: 950, text: r.phone || "\u200b", maxLines: 1 },
                                    { weight: 1, minScreenWidth: 800, text: r.nextAppointment || "\u200b", maxLines: 1 },
                                    { weight: 2, minScreenWidth: 1500, text: r.address || "\u200b", maxLines: 1 }
                                ]
                                if (!root.singleTherapist)
                                    out.push({ weight: 1, child: therapistPill })
                                return out
                            }
                            tapAction: function() { if (typeof root.tapAction === "function") root.tapAction(rowItem.index) }
                        }
                        TableRowDivider { visible: rowItem.index < root.count - 1 }
                    }
                }
                TextEmptyList {
                    objectName: "patientsEmptyMessage"
                    visible: root.count === 0
                    y: root.listTopMargin + Math.max(0, (parent.height - root.listTopMargin - root.listBottomMargin - height) / 2)
                    width: parent.width
                    message: root.emptyMessage
                    color: ThemeHelpers.onPrimary
                    icon: Icons.Person
                }
                TableHeader {
                    id: header
                    objectName: "patientsTableHeader"
                    width: parent.width
                    screenWidth: root.screenWidth
                    columns: root.headerColumns
                }
            }
        }
    }
}
