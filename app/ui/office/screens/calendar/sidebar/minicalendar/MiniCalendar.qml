import QtQuick
import Halvex

// The mini month calendar: the month title (a tap picks a date), paging buttons and the month grid,
// which the view model animates to the calendar's month. A day tap jumps the calendar there.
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
        dayDelegate: Component {
            DayCircleMini {
                selectedDate: root.selectedDate
                jumpAction: d => root.jump(d)
            }
        }
        weekdayHeaderDelegate: Component { DayTitleMini {} }
    }
}
