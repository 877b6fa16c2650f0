import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Halvex

// The head above one day's column: weekday, day circle and either the warning about past appointments
// without status or the first line of the day's note. Hovering or clicking it opens the day's menu
// (day note, mark all as completed, print the day plan); the menu closes 50 ms after the pointer has
// left head and menu, unless a click pinned it. Carries the one-time hint about the bulk status.
Item {
    id: head
    objectName: "dayHead"

    property date date
    property bool highlighted: false
    // A text, or undefined/blank without a note.
    property var note: undefined
    property var noteAction: null
    // Given only when the day has ended appointments that are still planned.
    property var markAllAction: null
    property var printAction: null
    property int pendingCount: 0
    // Called with the head's date on a tap (the week view's jump).
    property var jumpAction: null

    property bool triggerHovered: false
    property bool menuHovered: false
    property bool noteHovered: false
    property bool pinned: false

    readonly property bool menuOpen: menu !== null && menu.visible
    // The menu is made when it first opens.
    readonly property Popup menu: menuLoader.item
    readonly property Item menuItems: menu ? menu.contentItem : null
    readonly property bool narrow: head.Window.width > 0 && head.Window.width < 700
    readonly property string trimmedNote: note === undefined || note === null ? "" : String(note).trim()
    readonly property bool showsPending: CalendarViewRules.isBeforeToday(head.date) && pendingCount > 0
    readonly property bool showsNote: !showsPending && trimmedNote !== ""
    readonly property bool isToday: CalendarViewRules.isToday(head.date)

    property bool _alive: true

    implicitHeight: content.implicitHeight
    implicitWidth: 80

    function openMenu() {
        if (!_alive) return
        menuLoader.active = true
        if (!menu.visible) menu.open()
    }
    function closeMenu() { if (menuOpen) menu.close() }
    // Runs after the current frame, only while the head is still shown.
    function _afterFrame(step) {
        Qt.callLater(function() { if (head && head._alive && head.parent) step() })
    }
    function _scheduleCloseIfNeeded() {
        closeTimer.restart()
    }
    function _onTriggerEnter() {
        triggerHovered = true
        closeTimer.stop()
        if (noteHovered) return
        _afterFrame(function() {
            if (head.triggerHovered && !head.noteHovered && !head.menuOpen) head.openMenu()
        })
    }
    function _onTriggerExit() {
        triggerHovered = false
        _scheduleCloseIfNeeded()
    }
    function _onMenuEnter() {
        menuHovered = true
        closeTimer.stop()
    }
    function _onMenuExit() {
        menuHovered = false
        _scheduleCloseIfNeeded()
    }
    function _onNoteEnter() {
        noteHovered = true
        closeTimer.stop()
        _afterFrame(function() { if (head.noteHovered && head.menuOpen) head.closeMenu() })
    }
    function _onNoteExit() {
        noteHovered = false
        _afterFrame(function() {
            if (!head.noteHovered && head.triggerHovered && !head.menuOpen) head.openMenu()
        })
    }
    function _onTap() {
        if (typeof jumpAction === "function") jumpAction(head.date)
        pinned = true
        openMenu()
    }
    // Taken out of the tree: no timer keeps running and no menu stays open.
    function _deactivate() {
        closeTimer.stop()
        closeMenu()
    }

    onParentChanged: if (!parent) _deactivate()
    Component.onDestruction: {
        _alive = false
        _deactivate()
    }

    Timer {
        id: closeTimer
        objectName: "dayHeadCloseTimer"
        interval: 50
        onTriggered: {
            if (!head._alive || !head.parent) return
            if (!head.pinned && !head.triggerHovered && !head.menuHovered) head.closeMenu()
        }
    }

    OneTimeHint {
        id: hint
        anchors.fill: parent
        hintId: "day_head_bulk_status"
        title: "Alle auf einmal"
        text: "Klicke auf den Tageskopf: Dort kannst du den Status für alle Termine an diesem Tag auf einmal setzen — statt Termin für Termin."
        icon: 0xF0BE
        side: 2
        markSeenWhenShown: false
        hintEnabled: CalendarViewRules.bulkStatusHintDay !== undefined && CalendarViewRules.isBulkStatusHintDay(head.date)
        dismissedAction: function() { CalendarViewRules.clearBulkStatusHintDay() }

        Item {
            id: trigger
            objectName: "dayHeadTrigger"
            width: hint.width
            height: hint.height

            Rectangle {
                anchors.fill: parent
                radius: 18
                color: "transparent"
            }
            HoverHandler {
                id: triggerHover
                cursorShape: Qt.PointingHandCursor
                onHoveredChanged: hovered ? head._onTriggerEnter() : head._onTriggerExit()
            }
            TapHandler {
                onTapped: head._onTap()
            }

            Column {
                id: content
                width: parent.width

                Item { width: 1; height: 6 }
                TextBodySmall {
                    objectName: "dayHeadWeekday"
                    onPrimaryContainer: true
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: CalendarViewRules.weekdayLabel(head.date)
                    maxLines: 1
                }
                Rectangle {
                    id: circle
                    objectName: "dayCircle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    readonly property real padding: head.narrow ? 8 : 16
                    readonly property real side: Math.max(dayNumber.implicitWidth, dayNumber.implicitHeight) + 2 * padding
                    width: side
                    height: side
                    radius: side / 2
                    color: head.isToday ? ThemeHelpers.primaryColor : "transparent"
                    border.width: 1
                    border.color: head.highlighted ? ThemeHelpers.primaryColor : "transparent"
                    ThemedText {
                        id: dayNumber
                        objectName: "dayCircleText"
                        anchors.centerIn: parent
                        textStyle: head.narrow ? ThemeHelpers.titleMedium : ThemeHelpers.titleLarge
                        color: head.isToday ? "white" : ThemeHelpers.onPrimaryContainer
                        wrapMode: Text.NoWrap
                        text: Qt.formatDate(head.date, "d")
                    }
                }
                Loader {
                    width: parent.width
                    active: head.showsPending
                    visible: active
                    sourceComponent: pendingLabel
                }
                Loader {
                    width: parent.width
                    active: head.showsNote
                    visible: active
                    sourceComponent: noteLabel
                }
            }
        }
    }

    Component {
        id: pendingLabel
        Item {
            objectName: "pendingStatusLabel"
            implicitHeight: Math.max(pendingText.implicitHeight, badge.height)
            Row {
                id: pendingRow
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 5
                readonly property real room: Math.max(0, parent.width - 12 - badge.width - spacing)
                ThemedText {
                    id: pendingText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, pendingRow.room)
                    textStyle: ThemeHelpers.bodySmall
                    color: ThemeHelpers.secondaryColor
                    text: "Termine ohne Status"
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 6
                }
                TooltipDefault {
                    id: badge
                    objectName: "pendingStatusBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(18, countText.implicitWidth + 10)
                    height: Math.max(18, countText.implicitHeight)
                    backgroundColor: ThemeHelpers.error
                    textStyle: ThemeHelpers.bodySmallOnSecondary
                    message: CalendarViewRules.pendingStatusTooltip(head.pendingCount)
                    Rectangle {
                        radius: height / 2
                        color: ThemeHelpers.error
                        ThemedText {
                            id: countText
                            objectName: "pendingStatusCount"
                            anchors.centerIn: parent
                            textStyle: ThemeHelpers.bodySmall
                            fontWeight: 700
                            color: "white"
                            wrapMode: Text.NoWrap
                            text: String(head.pendingCount)
                        }
                    }
                }
            }
        }
    }

    Component {
        id: noteLabel
        Item {
            id: noteItem
            objectName: "noteLabel"
            readonly property bool moreLines: CalendarViewRules.noteHasMoreLines(head.trimmedNote)
            readonly property string label: CalendarViewRules.noteLabel(head.trimmedNote)
            implicitHeight: noteText.implicitHeight
            HoverHandler {
                onHoveredChanged: hovered ? head._onNoteEnter() : head._onNoteExit()
            }
            TextBodySmall {
                id: noteText
                objectName: "noteLabelText"
                x: 6
                width: parent.width - 12
                horizontalAlignment: Text.AlignHCenter
                color: ThemeHelpers.secondaryColor
                maxLines: 1
                text: noteItem.label
            }
            TooltipDefault {
                objectName: "noteTooltip"
                x: 6
                width: parent.width - 12
                height: parent.height
                visible: noteItem.moreLines
                message: head.trimmedNote
                Item {}
            }
            TooltipIfOverflowing {
                objectName: "noteOverflowTooltip"
                x: 6
                width: parent.width - 12
                height: parent.height
                visible: !noteItem.moreLines
                text: noteItem.label
                textFont: noteText.font
                Item {}
            }
        }
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: Popup {
            objectName: "dayHeadMenu"
            parent: head
            x: head.width / 2 - 150
            y: head.height + 4
            width: 300
            padding: 0
            topPadding: 6
            bottomPadding: 6
            modal: false
            focus: false
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            onClosed: head.pinned = false
            background: MenuSurface {
                color: ThemeHelpers.primaryColor
                radius: 24
            }
            contentItem: Column {
                id: menuColumn
                objectName: "dayHeadMenuItems"
                MenuEntry {
                    objectName: "dayHeadNoteItem"
                    codePoint: 0xE745
                    label: head.trimmedNote !== "" ? "Tagesnotiz ändern" : "Tagesnotiz erstellen"
                    action: head.noteAction
                }
                MenuEntry {
                    objectName: "dayHeadCompleteItem"
                    visible: typeof head.markAllAction === "function"
                    codePoint: 0xF0BE
                    label: "Alle Termine stattgefunden markieren"
                    action: head.markAllAction
                }
                MenuEntry {
                    objectName: "dayHeadPrintItem"
                    codePoint: 0xE8AD
                    label: "Tagesplan drucken"
                    action: head.printAction
                }
            }
        }
    }

    component MenuEntry: Item {
        id: entry
        property int codePoint: 0
        property string label: ""
        property var action: null
        width: 300
        height: visible ? 44 : 0
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
            onHoveredChanged: hovered ? head._onMenuEnter() : head._onMenuExit()
        }
        TapHandler {
            onTapped: {
                head.closeMenu()
                if (typeof entry.action === "function") entry.action()
            }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 20
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: entry.codePoint
                size: 20
                color: ThemeHelpers.onPrimary
            }
            ThemedText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ThemeHelpers.bodyMediumOnPrimary
                color: ThemeHelpers.onPrimary
                wrapMode: Text.NoWrap
                text: entry.label
            }
        }
    }
}
