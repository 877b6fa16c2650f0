import QtQuick
import Halvex

// The calendar's control bar: the today button, paging around the period title and one button per
// view mode. The left and right arrow keys page while no quick view is open.
DirectionKeyListener {
    id: root
    objectName: "calendarControlBar"
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined
    property real screenWidth: Window.width > 0 ? Window.width : width
    // Portrait or narrower than 1250: no nine-week mode, no paging buttons.
    property bool compact: false
    // Portrait only: the expand action and whether the top bar is open.
    property var expandAction: null
    property bool expanded: false
    property bool quickViewOpen: false

    readonly property bool weekendsShown: viewModel ? viewModel.showWeekends : false
    readonly property string mode: st ? st.selectedViewMode : "week"
    readonly property bool iconButtons: screenWidth < 900
    // Read again with every notification of the view model (at least once a minute).
    readonly property bool onToday: !!st && (st, CalendarChrome.isOnToday(st.selectedDate, weekendsShown))
    readonly property string todayLabel: (st, CalendarChrome.todayLabel(weekendsShown))
    readonly property string title: st ? CalendarChrome.periodTitle(mode, st.selectedDate) : ""
    readonly property var options: CalendarChrome.viewOptions(compact)
    readonly property var modeIcons: [0xE936, 0xEFE8, 0xEFE7]

    function call(name) {
        const vm = viewModel
        if (!vm) return
        vm[name].apply(vm, Array.prototype.slice.call(arguments, 1))
    }

    leftAction: quickViewOpen ? null : function() { root.call("previousPage") }
    rightAction: quickViewOpen ? null : function() { root.call("nextPage") }

    implicitHeight: bar.height + 16

    Item {
        id: bar
        width: root.width
        height: Math.max(leftGroup.height, middle.height, rightGroup.height)

        Item {
            id: leftGroup
            objectName: "todayControl"
            anchors.verticalCenter: parent.verticalCenter
            width: todayLoader.width
            height: todayLoader.height
            Loader {
                id: todayLoader
                sourceComponent: root.iconButtons ? todayIcon : (root.onToday ? todayFilled : todayOutlined)
            }
            Component {
                id: todayIcon
                ButtonIcon {
                    objectName: "todayButton"
                    icon: 0xE8DF
                    color: ThemeHelpers.onSecondary
                    opacity: root.onToday ? 1 : 150 / 255
                    pressAction: () => root.call("jumpToToday")
                }
            }
            Component {
                id: todayFilled
                ButtonPrimary {
                    objectName: "todayButton"
                    compact: true
                    icon: 0xE8DF
                    label: root.todayLabel
                    pressAction: () => root.call("jumpToToday")
                }
            }
            Component {
                id: todayOutlined
                ButtonOutlined {
                    objectName: "todayButton"
                    compact: true
                    icon: 0xE8DF
                    label: root.todayLabel
                    textColor: ThemeHelpers.onSecondary
                    pressAction: () => root.call("jumpToToday")
                }
            }
        }

        Item {
            id: middleArea
            anchors { left: leftGroup.right; right: rightGroup.left; leftMargin: 8; rightMargin: 8 }
            height: parent.height
            Row {
                id: middle
                anchors.centerIn: parent
                spacing: 4
                ButtonIcon {
                    objectName: "previousPageButton"
                    visible: !root.compact
                    icon: 0xE5CB
                    color: ThemeHelpers.onSecondary
                    pressAction: () => root.call("previousPage")
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item {
                    id: titleBox
                    readonly property bool shrinks: root.screenWidth < 600
                    readonly property real room: Math.max(40, middleArea.width - (root.compact ? 0 : 88)
                                                          - (expandButton.visible ? 44 : 0))
                    width: shrinks ? Math.min(titleText.implicitWidth, room) : Math.min(290, room)
                    height: titleText.implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    TextTitleLarge {
                        id: titleText
                        objectName: "periodTitle"
                        anchors.centerIn: parent
                        text: root.title
                        color: ThemeHelpers.onSecondary
                        maxLines: 1
                        wrapMode: Text.NoWrap
                        scale: implicitWidth > titleBox.width ? titleBox.width / implicitWidth : 1
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: typeof root.expandAction === "function"
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.expandAction()
                    }
                }
                ButtonIcon {
                    id: expandButton
                    objectName: "expandButton"
                    visible: typeof root.expandAction === "function"
                    icon: 0xE5CF
                    color: ThemeHelpers.onSecondary
                    rotation: root.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                    pressAction: () => root.expandAction()
                    anchors.verticalCenter: parent.verticalCenter
                }
                ButtonIcon {
                    objectName: "nextPageButton"
                    visible: !root.compact
                    icon: 0xE5CC
                    color: ThemeHelpers.onSecondary
                    pressAction: () => root.call("nextPage")
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Row {
            id: rightGroup
            objectName: "modeButtons"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: root.iconButtons ? 0 : 4
            Repeater {
                model: root.options
                delegate: Loader {
                    id: slot
                    required property var modelData
                    required property int index
                    readonly property bool selected: modelData.mode === root.mode
                    objectName: "modeButton_" + modelData.mode
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    sourceComponent: root.iconButtons ? modeIcon : (selected ? modeFilled : modeOutlined)
                    property var press: () => root.call("setCalendarViewMode", modelData.mode)
                    Component {
                        id: modeIcon
                        ButtonIcon {
                            icon: root.modeIcons[slot.index]
                            color: ThemeHelpers.onSecondary
                            opacity: slot.selected ? 1 : 100 / 255
                            pressAction: slot.press
                        }
                    }
                    Component {
                        id: modeFilled
                        ButtonPrimary { compact: true; label: slot.modelData.label; pressAction: slot.press }
                    }
                    Component {
                        id: modeOutlined
                        ButtonOutlined {
                            compact: true
                            label: slot.modelData.label
                            textColor: ThemeHelpers.onSecondary
                            pressAction: slot.press
                        }
                    }
                }
            }
        }
    }
}
