import QtQuick
import QtQuick.Layouts
import Halvex

// The date input of the forms and, with readMode, the read presentation of a date. It takes no
// typed text itself: a tap, or Space on the field reached with the keyboard, opens the themed German
// date picker; reaching it opens nothing, so that Tab walks on through the form. Dates from 1 January
// 1900 up to latestDate (today when none) can be picked.
Item {
    id: root
    objectName: "fieldDate"

    required property string label
    // A JavaScript Date (or a date-time from C++); null or undefined: none.
    property var value: null
    // function(Date): called with a newly picked date (local midnight).
    property var changedAction: null
    // function(): called when the shown date is removed (the cross beside it, or Delete/Backspace on
    // the field); null: the date cannot be removed.
    property var clearedAction: null
    property bool readMode: false
    property bool isBirthday: false
    property bool highlightWhenEmpty: false
    // The latest date that can be picked; null: today, when the picker opens. Fields for dates that
    // lie ahead (an exemption's valid-until date) pass a later one, at most 1 January 2100.
    property var latestDate: null

    // The picker dialog is open.
    property bool pickerShowing: false

    readonly property bool hasValue: DatePicking.dayOf(value) > 0
    readonly property bool showsHighlight: highlightWhenEmpty && !hasValue
    readonly property bool clearable: !readMode && hasValue && typeof clearedAction === "function"
    readonly property string valueText: hasValue ? DatePicking.formatDay(DatePicking.dayOf(value)) : "-"
    readonly property string readText: DatePicking.readText(value, isBirthday)
    readonly property bool showsBirthdayIcon: isBirthday && DatePicking.isBirthdayToday(value)
    readonly property color contentColor: ThemeHelpers.onPrimaryContainer
    readonly property alias underline: underlineRect
    readonly property alias labelItem: editLabel

    activeFocusOnTab: !readMode
    implicitWidth: 280
    implicitHeight: readMode ? readColumn.implicitHeight : editBox.implicitHeight

    function latestDay() {
        if (latestDate === null || latestDate === undefined) return DatePicking.today()
        const d = DatePicking.dayOf(latestDate)
        return d > 0 ? Math.min(d, DatePicking.latestPickerDay) : DatePicking.today()
    }

    // Opens the picker; a changed date goes to changedAction. The focus goes back where it was.
    function selectDate() {
        if (pickerShowing) return
        const first = DatePicking.earliestFieldDay
        const last = latestDay()
        const start = DatePicking.clamp(DatePicking.startDay(value, isBirthday), first, last)
        pickerShowing = true
        DialogHost.showDialog("ThemedDatePickerDialog", {
            initialDay: start, firstDay: first, lastDay: last, startInYearView: isBirthday,
            prefillInput: hasValue || !isBirthday
        }).then(function(result) {
            root.pickerShowing = false
            const day = (result === undefined || result === null) ? 0 : Number(result)
            if (day > 0 && day !== DatePicking.dayOf(root.value) && typeof root.changedAction === "function")
                root.changedAction(DatePicking.atDay(day))
        })
    }

    Keys.onPressed: event => {
        if (readMode || event.isAutoRepeat) return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            selectDate()
        } else if (clearable && (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace)) {
            event.accepted = true
            clearedAction()
        }
    }

    // ---- Edit presentation

    Item {
        id: editBox
        visible: !root.readMode
        width: parent.width
        implicitHeight: 18 + 32 + 6

        RequiredFieldLabel {
            id: editLabel
            objectName: "fieldLabel"
            label: root.label
            required: false
            textStyle: ThemeHelpers.bodyLarge
            pixelSize: 12
            color: root.showsHighlight ? ThemeHelpers.error : root.contentColor
        }
        TextBodyLarge {
            objectName: "dateText"
            y: 18
            height: 32
            anchors.left: parent.left
            anchors.right: root.clearable ? clearIcon.left : calendarIcon.left
            anchors.rightMargin: 8
            text: root.valueText
            color: root.contentColor
            verticalAlignment: Text.AlignVCenter
            maxLines: 1
        }
        Icon {
            id: calendarIcon
            y: 18 + 6
            anchors.right: parent.right
            codePoint: FormIcons.Calendar
            size: 20
            color: ThemeHelpers.withAlpha(root.contentColor, 0.7)
        }
        Icon {
            id: clearIcon
            objectName: "dateClearIcon"
            visible: root.clearable
            y: 18 + 6
            anchors.right: calendarIcon.left
            anchors.rightMargin: 8
            codePoint: FormIcons.Close
            size: 20
            color: ThemeHelpers.withAlpha(root.contentColor, 0.7)
        }
        Rectangle {
            id: underlineRect
            objectName: "underline"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: root.activeFocus || root.showsHighlight ? 2 : 1
            color: root.showsHighlight ? ThemeHelpers.error
                   : root.activeFocus ? ThemeHelpers.primaryColor : ThemeHelpers.secondaryColor
        }
        MouseArea {
            objectName: "dateTapArea"
            anchors.fill: parent
            enabled: !root.readMode
            cursorShape: Qt.PointingHandCursor
            onClicked: root.selectDate()
        }
        MouseArea {
            objectName: "dateClearArea"
            visible: root.clearable
            x: clearIcon.x - 6
            y: 18
            width: clearIcon.width + 12
            height: 32
            cursorShape: Qt.PointingHandCursor
            onClicked: root.clearedAction()
        }
    }

    // ---- Read presentation

    ColumnLayout {
        id: readColumn
        visible: root.readMode
        width: parent.width
        spacing: 2
        RequiredFieldLabel {
            objectName: "readLabel"
            label: root.label
            required: false
            textStyle: ThemeHelpers.bodyLarge
            pixelSize: 12
            color: ThemeHelpers.onSurface
            opacity: 0.7
        }
        Row {
            Layout.fillWidth: true
            spacing: 0
            TextEdit {
                id: readValue
                objectName: "readValue"
                text: root.readText
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: false
                font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                color: ThemeHelpers.onSurface
                selectionColor: ThemeHelpers.secondaryColor
                width: Math.min(implicitWidth, readColumn.width - (birthday.visible ? birthday.width + 8 : 0))
                wrapMode: TextEdit.Wrap
            }
            Item { width: birthday.visible ? 8 : 0; height: 1 }
            IconBirthday {
                id: birthday
                objectName: "birthdayIcon"
                visible: root.showsBirthdayIcon
                anchors.verticalCenter: readValue.verticalCenter
            }
        }
    }
}
