import QtQuick
import Halvex

// The paging timeline with a practice week of plain event boxes, and the month grid; the screenshot
// setup picks the mode (day, week, workweek, columns, live, month) once it has fixed the clock.
Rectangle {
    id: page
    property string mode: ""
    color: ThemeHelpers.secondaryColor

    // Monday 9 March 2026.
    readonly property date monday: new Date(2026, 2, 9)
    function at(dayOffset, h, m) { return new Date(2026, 2, 9 + dayOffset, h, m) }
    function ev(dayOffset, h0, m0, h1, m1, title, description, therapist) {
        return { start: at(dayOffset, h0, m0), end: at(dayOffset, h1, m1), title: title, description: description,
                 payload: { therapist: therapist } }
    }
    readonly property var week: [
        ev(0, 8, 0, 8, 45, "Lena Wagner", "KG 45 min", "2"), ev(0, 9, 0, 9, 30, "Jonas Krüger", "MT 30 min", "2"),
        ev(0, 10, 30, 11, 15, "Sabine Hoffmann", "KG-ZNS", "5"), ev(0, 13, 0, 14, 0, "Teambesprechung", "", "9"),
        ev(1, 8, 30, 9, 15, "Peter Schulz", "Manuelle Therapie", "5"), ev(1, 9, 0, 10, 0, "Maria Becker", "KG 60 min", "2"),
        ev(1, 9, 30, 10, 30, "Tobias Neumann", "Lymphdrainage", "2"), ev(1, 15, 0, 15, 30, "Anna Fischer", "KG", "9"),
        ev(2, 8, 0, 9, 0, "Klaus Richter", "KG-Gerät", "9"), ev(2, 9, 0, 10, 0, "Eva Berg", "KG 60 min", "2"),
        ev(2, 9, 15, 10, 15, "Lukas Weber", "MT", "2"), ev(2, 9, 30, 10, 0, "Sophie Wolf", "Wärme", "2"),
        ev(2, 11, 0, 12, 0, "Helga Schäfer", "Lymphdrainage 60", "5"), ev(2, 14, 30, 15, 15, "Felix Koch", "KG", "9"),
        ev(3, 10, 0, 10, 45, "Ursula Bauer", "KG", "5"), ev(3, 12, 0, 12, 30, "Michael Klein", "MT 30 min", "2"),
        ev(3, 16, 0, 17, 0, "Julia Schröder", "KG-ZNS", "9"),
        ev(4, 8, 0, 8, 30, "Thomas Zimmermann", "KG", "2"), ev(4, 11, 30, 12, 30, "Monika Braun", "Manuelle Therapie", "5"),
        ev(5, 9, 0, 10, 0, "Hans Hartmann", "KG 60 min", "2"),
    ]

    TimelineVariantStore {
        id: eventStore
        edgeInset: 1
        columnIds: page.mode === "columns" ? ["2", "5", "9"] : []
        columnKey: "therapist"
        Component.onCompleted: replaceAll(page.week)
    }

    Component {
        id: dayHeader
        Column {
            property date date
            topPadding: 8
            bottomPadding: 8
            TextBodyMedium {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: DateTimeFormatting.formattedShortWeekday(date)
                onPrimaryContainer: true
            }
            TextTitleMedium {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Qt.formatDate(date, "d.M.")
                onPrimaryContainer: true
            }
        }
    }
    Component {
        id: corner
        Column {
            property date date
            TextBodySmall { width: parent.width; horizontalAlignment: Text.AlignHCenter; topPadding: 30; text: "KW"; onPrimaryContainer: true }
            TextBodySmall {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: DateTimeFormatting.isoWeekNumber(date)
                onPrimaryContainer: true
            }
        }
    }
    Component {
        id: hourLabel
        Item {
            property date dateTime
            implicitHeight: label.implicitHeight
            TextBodyMedium {
                id: label
                anchors.right: parent.right
                anchors.rightMargin: 16
                text: DateTimeFormatting.formattedTime(dateTime)
                onPrimaryContainer: true
            }
        }
    }
    Component {
        id: tile
        Rectangle {
            property date day
            property var event
            color: "#D7E8EC"
            border.color: "#9CC3CB"
            radius: 4
            clip: true
            Column {
                x: 4
                y: 2
                width: parent.width - 8
                TextBodySmall {
                    width: parent.width
                    text: event.title
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    font.bold: true
                    onPrimaryContainer: true
                }
                TextBodySmall {
                    width: parent.width
                    wrapMode: Text.NoWrap
                    onPrimaryContainer: true
                    elide: Text.ElideRight
                    text: Qt.formatTime(event.start, "HH:mm") + "–" + Qt.formatTime(event.end, "HH:mm")
                    visible: parent.parent.height > 34
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        anchors.margins: 12
        active: page.mode !== "" && page.mode !== "month"
        sourceComponent: Component {
            TimelineCalendarView {
                store: eventStore
                daysPerPage: page.mode === "day" ? 1 : 7
                includeWeekends: page.mode !== "workweek"
                showDaySeparatorOvershoot: page.mode !== "day"
                initialDate: page.mode === "day" ? new Date(2026, 2, 11) : page.monday
                minDate: new Date(2026, 0, 1)
                startHour: 7
                endHour: 19
                heightPerMinute: page.height > 800 ? 1.4 : 1.0
                timeColumnWidth: page.width < 1000 ? 56 : 73
                headerHeight: page.mode === "day" ? 90 : 60
                cornerDelegate: page.mode === "day" ? null : corner
                dayHeaderDelegate: dayHeader
                hourLabelDelegate: hourLabel
                eventDelegate: tile
                showLiveTimeLine: true
                linesPerHour: 4
                initialScrollOffset: 30
                headerBorderRadius: 12
            }
        }
    }

    Component {
        id: monthDay
        Item {
            property date date
            property bool isToday
            property bool isInMonth
            Rectangle {
                anchors.centerIn: parent
                width: Math.min(parent.width, parent.height) - 6
                height: width
                radius: width / 2
                color: isToday ? ThemeHelpers.primaryColor : "transparent"
            }
            TextBodyMedium {
                anchors.centerIn: parent
                text: date.getDate()
                color: isToday ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer
                opacity: isInMonth ? 1 : 0.4
            }
        }
    }
    Component {
        id: weekdayHeader
        TextBodySmall {
            property int column
            horizontalAlignment: Text.AlignHCenter
            text: DateTimeFormatting.weekdayShortName(column)
            onPrimaryContainer: true
            bottomPadding: 6
        }
    }
    Row {
        anchors.centerIn: parent
        spacing: 24
        visible: page.mode === "month"
        Repeater {
            model: page.mode === "month" ? [true, false] : []
            delegate: Rectangle {
                required property var modelData
                width: page.width > 1200 ? 360 : 300
                height: width + 40
                radius: 12
                color: ThemeHelpers.primaryContainer
                Column {
                    anchors.fill: parent
                    anchors.margins: 12
                    TextTitleMedium {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: DateTimeFormatting.formattedMonthAndYear(grid.shownMonth)
                        onPrimaryContainer: true
                        bottomPadding: 8
                    }
                    MonthGridCalendar {
                        id: grid
                        width: parent.width
                        height: parent.height - 40
                        initialDate: new Date(2026, 2, 11)
                        includeWeekends: modelData
                        dayDelegate: monthDay
                        weekdayHeaderDelegate: weekdayHeader
                    }
                }
            }
        }
    }
}
