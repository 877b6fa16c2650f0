import QtQuick
import Halvex

// The day view's header: the day's head (highlighted on today), a small gap and three dividers.
Column {
    id: title
    objectName: "dayTitle"

    property date date
    property var note: undefined
    property var noteAction: null
    property var markAllAction: null
    property var printAction: null
    property int pendingCount: 0
    readonly property alias head: head

    DayHead {
        id: head
        width: title.width
        date: title.date
        highlighted: CalendarViewRules.isToday(title.date)
        note: title.note
        noteAction: title.noteAction
        markAllAction: title.markAllAction
        printAction: title.printAction
        pendingCount: title.pendingCount
    }
    Item { width: 1; height: 4 }
    Repeater {
        model: 3
        delegate: DividerColored {
            objectName: "dayTitleDivider"
            width: title.width
            color: ThemeHelpers.outlineVariant
        }
    }
}
