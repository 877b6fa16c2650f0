import QtQuick
import Halvex

// What the availability text means in the coming days: one week grid (two side by side when the
// validity reaches past this Sunday) with a block for each available time within the hour window.
Item {
    id: root
    objectName: "waitlistAvailabilityPreview"
    property string availabilityText: ""
    property int validityDays: 7
    property int startHour: 8
    property int endHour: 20
    property bool showWeekends: false
    // Invalid: the theme's primary colour.
    property color blockColor: "transparent"
    readonly property alias model: previewModel
    readonly property real heightPerMinute: 0.42
    readonly property color resolvedBlockColor: blockColor.a > 0 ? blockColor : ThemeHelpers.primaryColor

    width: parent ? parent.width : 600
    implicitHeight: (previewModel.shownEndHour - previewModel.shownStartHour) * 60 * heightPerMinute + 50
    height: implicitHeight

    WaitlistAvailabilityPreviewModel {
        id: previewModel
        availabilityText: root.availabilityText
        validityDays: root.validityDays
        startHour: root.startHour
        endHour: root.endHour
    }

    Row {
        id: grids
        objectName: "previewGrids"
        anchors.fill: parent
        spacing: 16
        Repeater {
            model: previewModel.twoWeeks ? [previewModel.thisWeek, previewModel.nextWeek] : [previewModel.thisWeek]
            delegate: Rectangle {
                id: frame
                required property var modelData
                objectName: "previewWeek"
                readonly property date week: modelData
                width: previewModel.twoWeeks ? (grids.width - 16) / 2 : grids.width
                height: grids.height
                radius: 32
                color: ThemeHelpers.primaryContainer
                border.width: 1
                border.color: "white"
                clip: true
                TimelineCalendarView {
                    objectName: "previewTimeline"
                    anchors.fill: parent
                    anchors.topMargin: 6
                    store: previewModel.store
                    daysPerPage: 7
                    includeWeekends: root.showWeekends
                    initialDate: frame.week
                    minDate: frame.week
                    maxDate: frame.week
                    startHour: previewModel.shownStartHour
                    endHour: previewModel.shownEndHour
                    heightPerMinute: root.heightPerMinute
                    timeColumnWidth: 42
                    headerHeight: 40
                    pagingInteractive: false
                    scrollInteractive: false
                    showLiveTimeLine: false
                    animationDuration: 300
                    animationEasing: Easing.InOutQuad
                    cornerDelegate: Component {
                        Item {
                            property date date
                            implicitHeight: 40
                            Text {
                                objectName: "weekLabel"
                                anchors.centerIn: parent
                                text: previewModel.weekLabel(frame.week)
                                font.pointSize: 10
                                color: ThemeHelpers.onPrimaryContainer
                            }
                        }
                    }
                    dayHeaderDelegate: Component {
                        Item {
                            id: head
                            property date date
                            readonly property bool today: previewModel.isToday(date)
                            implicitHeight: 40
                            Column {
                                anchors.centerIn: parent
                                spacing: 1
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: Qt.locale("de_DE").dayName(head.date.getDay(), Locale.ShortFormat).replace(".", "").toUpperCase()
                                    font.pointSize: 10
                                    color: ThemeHelpers.onPrimaryContainer
                                }
                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 20
                                    height: 20
                                    radius: 10
                                    color: head.today ? ThemeHelpers.primaryColor : "transparent"
                                    Text {
                                        objectName: head.today ? "todayNumber" : "dayNumber"
                                        anchors.centerIn: parent
                                        text: head.date.getDate()
                                        font.pointSize: 11
                                        color: head.today ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer
                                    }
                                }
                            }
                        }
                    }
                    hourLabelDelegate: Component {
                        Item {
                            property date dateTime
                            width: 36
                            height: 14
                            Text {
                                anchors.right: parent.right
                                text: Qt.formatTime(parent.dateTime, "HH")
                                font.pointSize: 10
                                horizontalAlignment: Text.AlignRight
                                color: ThemeHelpers.onPrimaryContainer
                            }
                        }
                    }
                    eventDelegate: Component {
                        Item {
                            property date day
                            property var event
                            Rectangle {
                                objectName: "availabilityBlock"
                                anchors.fill: parent
                                anchors.margins: 1
                                radius: 4
                                color: root.resolvedBlockColor
                                opacity: 0.85
                            }
                        }
                    }
                }
            }
        }
    }
}
