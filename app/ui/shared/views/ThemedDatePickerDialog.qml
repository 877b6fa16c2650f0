import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// The German date picker on the primary colour: typed entry ("TT.MM.JJJJ") or a calendar with a
// month view and a year view. Closes with the chosen day (a Julian day number, see DatePicking) or
// without a result on "Abbrechen", Escape or a tap beside it.
Item {
    id: root
    objectName: "themedDatePicker"

    property int initialDay: DatePicking.today()
    property int firstDay: DatePicking.earliestFieldDay
    property int lastDay: DatePicking.latestPickerDay
    // The message for a typed day before firstDay, saying what that day is ("Das Ende darf nicht vor …");
    // empty: "Außerhalb des Zeitraums.".
    property string beforeFirstText: ""
    // The calendar's first view: the year view (birth dates) or the month view.
    property bool startInYearView: false
    // The typed entry starts with the initial day; false: empty (a birth date not known yet, whose
    // calendar start is only a guess that must not be taken by a mere Enter).
    property bool prefillInput: true
    // "input" (typed entry) or "calendar".
    property string mode: "input"
    // The card's colour (a therapist's colour on the roster, for example).
    property color surfaceColor: ThemeHelpers.primaryColor
    // "day" or "year" while mode is "calendar".
    property string calendarView: startInYearView ? "year" : "day"

    property int selectedDay: DatePicking.clamp(initialDay, firstDay, lastDay)
    property int displayedYear: DatePicking.year(selectedDay)
    property int displayedMonth: DatePicking.month(selectedDay)
    property string errorText: ""
    readonly property int todayDay: DatePicking.today()
    readonly property int firstYear: DatePicking.year(firstDay)
    readonly property int lastYear: DatePicking.year(lastDay)
    readonly property var cells: DatePicking.monthCells(displayedYear, displayedMonth)
    readonly property bool canGoBack: DatePicking.dayFor(displayedYear, displayedMonth, 1) > firstDay
    readonly property bool canGoForward: DatePicking.dayFor(displayedYear, displayedMonth, 31) < lastDay
    readonly property alias input: dateInput
    readonly property alias card: card

    readonly property color ink: ThemeHelpers.onPrimary

    function confirm() {
        if (mode === "input") {
            const parsed = DatePicking.parseTyped(dateInput.text, firstDay, lastDay, beforeFirstText)
            if (parsed.day === 0) {
                errorText = parsed.error
                return
            }
            selectedDay = parsed.day
        }
        DialogHost.closeDialogOf(root, selectedDay, true)
    }
    function cancel() { DialogHost.closeDialogOf(root) }

    function toggleMode() {
        if (mode === "input") {
            const parsed = DatePicking.parseTyped(dateInput.text, firstDay, lastDay)
            if (parsed.day > 0) selectDay(parsed.day)
            errorText = ""
            mode = "calendar"
        } else {
            dateInput.text = DatePicking.formatDay(selectedDay)
            errorText = ""
            mode = "input"
            Qt.callLater(() => dateInput.forceActiveFocus())
        }
    }
    function selectDay(day) {
        selectedDay = DatePicking.clamp(day, firstDay, lastDay)
        displayedYear = DatePicking.year(selectedDay)
        displayedMonth = DatePicking.month(selectedDay)
    }
    function showMonth(step) {
        let m = displayedMonth + step
        let y = displayedYear
        while (m < 1) { m += 12; --y }
        while (m > 12) { m -= 12; ++y }
        displayedYear = y
        displayedMonth = m
    }
    // A year of the year view: the chosen day moves into it and the month view shows it.
    function selectYear(year) {
        selectDay(DatePicking.dayFor(year, displayedMonth, DatePicking.dayOfMonth(selectedDay)))
        calendarView = "day"
    }

    Component.onCompleted: {
        dateInput.text = prefillInput ? DatePicking.formatDay(selectedDay) : ""
        if (mode === "input") Qt.callLater(() => { dateInput.forceActiveFocus(); dateInput.selectAll() })
    }

    component PickerTextButton: Rectangle {
        id: button
        property string label
        signal clicked()
        implicitWidth: buttonText.implicitWidth + 24
        implicitHeight: 40
        radius: 20
        color: buttonMouse.pressed ? ThemeHelpers.withAlpha(root.ink, 0.16)
               : buttonMouse.containsMouse ? ThemeHelpers.withAlpha(root.ink, 0.08) : "transparent"
        TextTitleSmall {
            id: buttonText
            anchors.centerIn: parent
            text: button.label
            color: root.ink
        }
        MouseArea {
            id: buttonMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }

    Rectangle {
        id: card
        objectName: "datePickerCard"
        anchors.centerIn: parent
        width: Math.min(360, root.width - 32)
        height: column.implicitHeight + 24
        radius: 28
        color: root.surfaceColor

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8

            // ---- Header
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 0
                spacing: 4
                TextBodySmall {
                    text: "Datum auswählen"
                    color: ThemeHelpers.withAlpha(root.ink, 0.8)
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextTitleLarge {
                        objectName: "datePickerHeader"
                        text: root.mode === "input" ? "Datum eingeben" : DatePicking.headerText(root.selectedDay)
                        color: root.ink
                        Layout.fillWidth: true
                        maxLines: 1
                    }
                    ButtonIcon {
                        objectName: "datePickerModeToggle"
                        icon: root.mode === "input" ? FormIcons.Calendar : FormIcons.Edit
                        color: root.ink
                        pressAction: function() { root.toggleMode() }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: ThemeHelpers.withAlpha(root.ink, 0.3) }

            // ---- Typed entry
            ColumnLayout {
                visible: root.mode === "input"
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 4
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 56
                    Rectangle {
                        objectName: "datePickerInputBox"
                        anchors.fill: parent
                        radius: 12
                        color: "transparent"
                        border.width: dateInput.activeFocus ? 2 : 1
                        border.color: root.errorText !== "" ? "#FFC9BF"
                                      : dateInput.activeFocus ? root.ink : ThemeHelpers.withAlpha(root.ink, 0.6)
                    }
                    Rectangle {
                        x: 12
                        y: -height / 2
                        width: floatingLabel.implicitWidth + 8
                        height: floatingLabel.implicitHeight
                        color: root.surfaceColor
                        TextBodySmall {
                            id: floatingLabel
                            x: 4
                            text: "Datum"
                            color: root.errorText !== "" ? "#FFC9BF"
                                   : dateInput.activeFocus ? root.ink : ThemeHelpers.withAlpha(root.ink, 0.7)
                        }
                    }
                    TextField {
                        id: dateInput
                        objectName: "datePickerInput"
                        anchors.fill: parent
                        leftPadding: 16
                        rightPadding: 16
                        background: null
                        color: root.ink
                        selectionColor: ThemeHelpers.withAlpha(root.ink, 0.3)
                        selectedTextColor: root.ink
                        font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                        inputMethodHints: Qt.ImhDate
                        selectByMouse: true
                        cursorDelegate: Rectangle {
                            width: 2
                            color: root.ink
                            visible: dateInput.activeFocus && dateInput.cursorVisible
                        }
                        onTextEdited: root.errorText = ""
                        onAccepted: root.confirm()
                        // After the caret, which stands at the start of the empty input.
                        FieldHint {
                            objectName: "datePickerHint"
                            input: dateInput
                            height: dateInput.height - dateInput.topPadding - dateInput.bottomPadding
                            verticalAlignment: Text.AlignVCenter
                            text: "TT.MM.JJJJ"
                            color: ThemeHelpers.withAlpha(root.ink, 0.5)
                        }
                    }
                }
                TextBodySmall {
                    objectName: "datePickerError"
                    visible: root.errorText !== ""
                    text: root.errorText
                    color: "#FFC9BF"
                    Layout.leftMargin: 16
                }
            }

            // ---- Calendar: month view
            ColumnLayout {
                visible: root.mode === "calendar" && root.calendarView === "day"
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    Rectangle {
                        objectName: "datePickerMonthTitle"
                        Layout.leftMargin: 4
                        implicitWidth: titleRow.implicitWidth + 16
                        implicitHeight: 40
                        radius: 20
                        color: titleMouse.containsMouse ? ThemeHelpers.withAlpha(root.ink, 0.08) : "transparent"
                        Row {
                            id: titleRow
                            anchors.centerIn: parent
                            spacing: 2
                            TextTitleSmall {
                                text: DatePicking.monthTitle(root.displayedYear, root.displayedMonth)
                                color: root.ink
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Icon {
                                codePoint: FormIcons.ArrowDropDown
                                size: 20
                                color: root.ink
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        MouseArea {
                            id: titleMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.calendarView = "year"
                        }
                    }
                    Item { Layout.fillWidth: true }
                    ButtonIcon {
                        objectName: "datePickerPrevious"
                        icon: FormIcons.ChevronLeft
                        color: root.ink
                        pressAction: root.canGoBack ? function() { root.showMonth(-1) } : null
                    }
                    ButtonIcon {
                        objectName: "datePickerNext"
                        icon: FormIcons.ChevronRight
                        color: root.ink
                        pressAction: root.canGoForward ? function() { root.showMonth(1) } : null
                    }
                }
                Grid {
                    id: dayGrid
                    objectName: "datePickerDays"
                    Layout.alignment: Qt.AlignHCenter
                    columns: 7
                    readonly property real cell: Math.min(44, (card.width - 24) / 7)
                    Repeater {
                        model: DatePicking.weekdayLetters()
                        TextBodySmall {
                            required property string modelData
                            width: dayGrid.cell
                            height: 32
                            text: modelData
                            color: ThemeHelpers.withAlpha(root.ink, 0.8)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Repeater {
                        model: root.cells
                        Item {
                            id: dayCell
                            required property int modelData
                            readonly property bool inRange: modelData >= root.firstDay && modelData <= root.lastDay
                            readonly property bool selected: modelData === root.selectedDay
                            readonly property bool isToday: modelData === root.todayDay
                            objectName: modelData > 0 ? "day_" + modelData : ""
                            width: dayGrid.cell
                            height: dayGrid.cell
                            Rectangle {
                                visible: dayCell.modelData > 0
                                anchors.centerIn: parent
                                width: Math.min(40, parent.width - 2)
                                height: width
                                radius: width / 2
                                color: dayCell.selected ? root.ink
                                       : dayMouse.containsMouse && dayCell.inRange ? ThemeHelpers.withAlpha(root.ink, 0.12)
                                       : root.surfaceColor
                                border.width: dayCell.isToday && !dayCell.selected ? 1 : 0
                                border.color: root.ink
                                TextBodyMedium {
                                    anchors.centerIn: parent
                                    text: dayCell.modelData > 0 ? DatePicking.dayOfMonth(dayCell.modelData) : ""
                                    color: dayCell.selected ? root.surfaceColor : root.ink
                                    opacity: dayCell.inRange ? 1 : 0.38
                                }
                            }
                            MouseArea {
                                id: dayMouse
                                anchors.fill: parent
                                enabled: dayCell.modelData > 0 && dayCell.inRange
                                hoverEnabled: true
                                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: root.selectDay(dayCell.modelData)
                            }
                        }
                    }
                }
            }

            // ---- Calendar: year view
            GridView {
                id: yearGrid
                objectName: "datePickerYears"
                visible: root.mode === "calendar" && root.calendarView === "year"
                Layout.fillWidth: true
                Layout.preferredHeight: 6 * 48
                clip: true
                cellWidth: width / 3
                cellHeight: 48
                boundsBehavior: Flickable.StopAtBounds
                model: root.lastYear - root.firstYear + 1
                onVisibleChanged: if (visible) positionViewAtIndex(root.displayedYear - root.firstYear, GridView.Center)
                delegate: Item {
                    id: yearCell
                    required property int index
                    readonly property int year: root.firstYear + index
                    readonly property bool selected: year === DatePicking.year(root.selectedDay)
                    objectName: "year_" + year
                    width: yearGrid.cellWidth
                    height: yearGrid.cellHeight
                    Rectangle {
                        anchors.centerIn: parent
                        width: 72
                        height: 36
                        radius: 18
                        color: yearCell.selected ? root.ink
                               : yearMouse.containsMouse ? ThemeHelpers.withAlpha(root.ink, 0.12) : "transparent"
                        border.width: yearCell.year === DatePicking.year(root.todayDay) && !yearCell.selected ? 1 : 0
                        border.color: root.ink
                        TextBodyLarge {
                            anchors.centerIn: parent
                            text: yearCell.year
                            color: yearCell.selected ? root.surfaceColor : root.ink
                        }
                    }
                    MouseArea {
                        id: yearMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.selectYear(yearCell.year)
                    }
                }
            }

            // ---- Actions
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                PickerTextButton {
                    objectName: "datePickerCancel"
                    label: "Abbrechen"
                    onClicked: root.cancel()
                }
                PickerTextButton {
                    objectName: "datePickerOk"
                    label: "OK"
                    onClicked: root.confirm()
                }
            }
        }
    }
}
