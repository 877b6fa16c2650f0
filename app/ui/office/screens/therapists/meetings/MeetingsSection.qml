import QtQuick
import Halvex

// "Meetings": the practice's weekly meetings by weekday, then start, one table row each (weekday badge
// in the accent colour, title, time span, a delete button while the row is hovered); a row opens the
// editor for its meeting, "Meeting erstellen" the editor for a new one. The section holds no data of
// its own: the meetings (maps with id, therapistId, officeId, createdAt, title, weekday, startMinutes
// and endMinutes) and the three writes come from its owner.
Section {
    id: root
    objectName: "meetingsSection"

    property var meetings: []
    property color accentColor: ThemeHelpers.primaryContainer
    // function(title, weekday, startMinutes, endMinutes).
    property var createAction: null
    // function(meeting, opened): the changed meeting and the meeting as the editor opened with it.
    property var updateAction: null
    // function(meeting).
    property var deleteAction: null

    readonly property var sortedMeetings: (meetings || []).slice().sort((a, b) => a.weekday - b.weekday
                                                                        || a.startMinutes - b.startMinutes)
    readonly property color badgeTextColor: LayoutRules.luminance(accentColor) > 0.45 ? "black" : "white"
    readonly property var shortDays: ["Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"]
    readonly property string editorUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/meetings/MeetingEditorDialog.qml"

    function twoDigits(n) { return (n < 10 ? "0" : "") + n }
    function timeText(minutes) { return twoDigits(Math.floor(minutes / 60)) + ":" + twoDigits(minutes % 60) }
    function spanText(m) { return timeText(m.startMinutes) + "–" + timeText(m.endMinutes) }
    // The widest time span of the rows, as the rows set it.
    readonly property real spanWidth: Math.ceil(sortedMeetings.reduce((w, m) => Math.max(w, spanMetrics.advanceWidth(spanText(m))), 0)) + 1
    // The time span's cell: its share (weight 1 beside the title's 2) of a row `rowWidth` wide, and at
    // least its text's width when the row is narrow (the title gives up the room).
    function spanCell(m, rowWidth) {
        // The badge (40) and the delete button (40) with the row's paddings and three gaps of 8.
        const share = (rowWidth - 2 * 8 - 2 * 8 - 3 * 8 - 40 - 40) / 3
        return share >= spanWidth ? { text: spanText(m), weight: 1, maxLines: 1 }
                                  : { text: spanText(m), width: spanWidth, maxLines: 1 }
    }

    FontMetrics {
        id: spanMetrics
        font: ThemeHelpers.styledFont(ThemeHelpers.bodyMedium)
    }

    // Opens the editor as a modal dialog; its result is the promise of the dialog host.
    function showMeetingEditorDialog(accent, meeting, save) {
        return DialogHost.showDialog(editorUrl, { accentColor: accent, meeting: meeting || null, saveAction: save })
    }
    function openEditor(meeting) {
        if (!meeting) {
            return showMeetingEditorDialog(accentColor, null, (title, weekday, start, end) => {
                if (typeof createAction === "function") createAction(title, weekday, start, end)
            })
        }
        return showMeetingEditorDialog(accentColor, meeting, (title, weekday, start, end) => {
            if (typeof updateAction !== "function") return
            updateAction({ id: meeting.id, therapistId: meeting.therapistId, officeId: meeting.officeId,
                           createdAt: meeting.createdAt, title: title, weekday: weekday, startMinutes: start,
                           endMinutes: end, deleted: false }, meeting)
        })
    }

    title: "Meetings"
    subtitle: "Wiederkehrend – nicht verfügbar, im Kalender sichtbar"
    icon: 0xF233
    padding: 16

    Column {
        width: parent.width
        spacing: 8

        Column {
            objectName: "meetingsEmpty"
            visible: root.sortedMeetings.length === 0
            width: parent.width
            spacing: 4
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Icon {
                    codePoint: Icons.CalendarCrossed
                    size: 22
                    color: root.foreground
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextTitleSmall {
                    text: "Noch keine Meetings"
                    color: root.foreground
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            TextBodyMedium {
                objectName: "meetingsEmptyHint"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Lege wiederkehrende Team-Meetings an — sie blocken die Arbeitszeiten und erscheinen im Kalender."
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
            }
        }

        Column {
            objectName: "meetingRows"
            width: parent.width
            Repeater {
                model: root.sortedMeetings
                Column {
                    id: rowItem
                    required property var modelData
                    required property int index
                    width: parent.width
                    TableRowDivider { visible: rowItem.index > 0 }
                    TableBodyRow {
                        id: meetingRow
                        objectName: "meetingRow_" + rowItem.index
                        readonly property var meeting: rowItem.modelData
                        textColor: root.foreground
                        tapAction: () => root.openEditor(meeting)
                        cells: [
                            { width: 40, child: badgeComponent, badgeText: root.shortDays[meeting.weekday] || "" },
                            { text: meeting.title !== "" ? meeting.title : "Meeting", weight: 2, maxLines: 1 },
                            root.spanCell(meeting, meetingRow.width),
                            { deleteAction: true, width: 40,
                              onAction: () => { if (typeof root.deleteAction === "function") root.deleteAction(meeting) } }
                        ]
                    }
                }
            }
        }

        ButtonSecondary {
            objectName: "meetingCreate"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Meeting erstellen"
            icon: Icons.Plus
            pressAction: () => root.openEditor(null)
        }
    }

    // The weekday badge of a row: the cell that holds it carries its letters.
    Component {
        id: badgeComponent
        Item {
            readonly property var cellData: parent && parent.parent ? parent.parent.cellData || ({}) : ({})
            height: 32
            Rectangle {
                objectName: "meetingBadge"
                width: 32
                height: 32
                radius: 16
                color: root.accentColor
                TextBodyMedium {
                    objectName: "meetingBadgeText"
                    anchors.centerIn: parent
                    text: parent.parent.cellData.badgeText || ""
                    color: root.badgeTextColor
                    fontWeight: Font.Bold
                }
            }
        }
    }
}
