import QtQuick
import Halvex

// The mini month calendar: the month title (a tap picks a date), paging buttons and the month grid,
// which the view model animates to the calendar's month. A day tap jumps the calendar there. The days
// are a plain circle and number each, made by the grid's own Repeaters.
Column {
    id: root
    objectName: "miniCalendar"
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined
    // The month shown at creation: the picker's date, else now.
    readonly property date monthDate: st && st.selectedDateInPicker !== undefined ? st.selectedDateInPicker : TimelineClock.now()
    readonly property var selectedDate: st ? st.selectedDate : undefined
    property real gridHeight: 280
    readonly property bool weekendsShown: viewModel ? viewModel.showWeekends : false
    readonly property alias grid: grid
    readonly property string title: DateTimeFormatting.formattedMonthAndYear(grid.shownMonth)
    readonly property font dayFont: ThemeHelpers.styledFont(ThemeHelpers.titleSmall)
    readonly property font titleFont: ThemeHelpers.styledFont(ThemeHelpers.bodySmall)

    // The selected day's ring grows in as the one before shrinks away.
    property var previousSelectedDate: undefined
    property real ringIn: 1.5
    property real ringOut: 0
    property var _ringDate: undefined
    onSelectedDateChanged: {
        if (sameDay(selectedDate, _ringDate)) return
        previousSelectedDate = _ringDate
        _ringDate = selectedDate
        ringMove.stop()
        // Days made later show their ring whole.
        if (grid.hasDayCells()) ringMove.start()
        else { ringIn = 1.5; ringOut = 0 }
    }
    Component.onCompleted: _ringDate = selectedDate
    ParallelAnimation {
        id: ringMove
        NumberAnimation { target: root; property: "ringIn"; from: 0; to: 1.5; duration: 200 }
        NumberAnimation { target: root; property: "ringOut"; from: 1.5; to: 0; duration: 200 }
    }

    function sameDay(a, b) {
        return !!a && !!b && a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth()
               && a.getDate() === b.getDate()
    }

    // The view model moves the grid of the mini calendar that is shown (a jump of the calendar); one
    // given its view model after it was made, or shown again, takes that over.
    function registerGrid() {
        if (viewModel && viewModel.keys && visible) viewModel.keys.monthGrid = grid
    }
    onViewModelChanged: registerGrid()
    onVisibleChanged: registerGrid()
    function jump(d) { if (viewModel) viewModel.jumpToDate(d) }
    function pickMonth() {
        const start = DatePicking.dayOf(root.selectedDate !== undefined ? root.selectedDate : TimelineClock.now())
        DialogHost.showDialog("ThemedDatePickerDialog", {
            initialDay: start, firstDay: DatePicking.earliestFieldDay, lastDay: DatePicking.latestPickerDay
        }).then(function(result) {
            const day = (result === undefined || result === null) ? 0 : Number(result)
            if (day > 0) root.jump(DatePicking.atDay(day))
        })
    }

    Item {
        width: root.width
        height: 40
        ButtonIcon {
            objectName: "miniPreviousMonth"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            icon: 0xE5CB
            color: ThemeHelpers.onSecondary
            pressAction: () => grid.previousPage()
        }
        Rectangle {
            id: titleArea
            objectName: "miniTitle"
            anchors.centerIn: parent
            width: Math.min(parent.width - 96, titleText.implicitWidth + 8)
            height: titleText.implicitHeight + 8
            radius: 8
            color: titleMouse.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onSecondary, 0.08) : "transparent"
            TextTitleMedium {
                id: titleText
                objectName: "miniTitleText"
                anchors.centerIn: parent
                text: root.title
                color: ThemeHelpers.onSecondary
                maxLines: 1
                wrapMode: Text.NoWrap
                scale: implicitWidth + 8 > titleArea.width ? (titleArea.width - 8) / implicitWidth : 1
            }
            MouseArea {
                id: titleMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.pickMonth()
            }
        }
        ButtonIcon {
            objectName: "miniNextMonth"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            icon: 0xE5CC
            color: ThemeHelpers.onSecondary
            pressAction: () => grid.nextPage()
        }
    }
    Item { width: 1; height: 16 }
    MonthGridCalendar {
        id: grid
        objectName: "miniMonthGrid"
        width: root.width
        height: root.gridHeight
        initialDate: root.monthDate
        includeWeekends: root.weekendsShown
        animationDuration: 300
        animationEasing: Easing.OutCubic
        onMonthChanged: firstDay => { if (root.viewModel) root.viewModel.setDateInPicker(firstDay) }
        Component.onCompleted: root.registerGrid()
        Component.onDestruction: {
            if (root.viewModel && root.viewModel.keys && root.viewModel.keys.monthGrid === grid)
                root.viewModel.keys.monthGrid = null
        }
        // A day: a circle (primary for today), half alpha outside the shown month, a ring on the selected
        // date; a tap jumps to the day.
        directDayDelegate: Component {
            Item {
                id: day
                required property var modelData
                required property int index
                readonly property date date: modelData.date
                readonly property bool isInMonth: modelData.isInMonth
                readonly property bool isToday: modelData.isToday
                readonly property real alpha: isInMonth ? 1 : 128 / 255
                readonly property bool selected: root.sameDay(root.selectedDate, date)
                readonly property Item tapArea: circle
                objectName: "dayCircleMini"
                x: parent ? parent.cellX(index % parent.columns) : 0
                y: parent ? parent.cellY(Math.floor(index / parent.columns)) : 0
                width: parent ? parent.cellWidth : 0
                height: parent ? parent.cellHeight : 0
                Rectangle {
                    id: circle
                    objectName: "dayCircle"
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    radius: 20
                    color: ThemeHelpers.withAlpha(day.isToday ? ThemeHelpers.primaryColor : ThemeHelpers.secondaryColor, day.alpha)
                    border.width: day.selected ? root.ringIn : root.sameDay(root.previousSelectedDate, day.date) ? root.ringOut : 0
                    border.color: ThemeHelpers.withAlpha(ThemeHelpers.onSecondary, day.alpha)
                    Text {
                        objectName: "dayNumber"
                        anchors.centerIn: parent
                        font: root.dayFont
                        wrapMode: Text.Wrap
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onSecondary, day.alpha)
                        text: String(day.date.getDate())
                    }
                }
            }
        }
        // A weekday title (0 Monday … 6 Sunday), upper-cased.
        directWeekdayDelegate: Component {
            Text {
                required property int index
                objectName: "dayTitleMini"
                width: parent ? parent.cellWidth : 0
                height: implicitHeight + 8
                font: root.titleFont
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: ThemeHelpers.onSecondary
                text: DateTimeFormatting.formattedShortWeekday(new Date(2024, 0, 1 + index)).toUpperCase()
            }
        }
        // One area takes the taps of all days (pointing hand over a day).
        MouseArea {
            id: dayMouse
            objectName: "miniDayArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: containsMouse && grid.dayCellAt(mouseX, mouseY) ? Qt.PointingHandCursor : Qt.ArrowCursor
            property Item pressedDay: null
            onPressed: mouse => {
                pressedDay = grid.dayCellAt(mouse.x, mouse.y)
                mouse.accepted = !!pressedDay
            }
            onCanceled: pressedDay = null
            onClicked: mouse => {
                const d = grid.dayCellAt(mouse.x, mouse.y)
                if (d && d === pressedDay) root.jump(d.date)
                pressedDay = null
            }
        }
    }
}
