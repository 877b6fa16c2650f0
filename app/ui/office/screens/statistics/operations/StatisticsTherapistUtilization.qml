import QtQuick
import Halvex

// "Auslastung je Therapeut": one row per therapist with available time, busiest first: the name, a
// bar in the therapist's colour (a full bar is 100 %, or the busiest therapist above that) and the
// percent; the row's tooltip tells the minutes.
Section {
    id: root
    objectName: "therapistUtilizationSection"
    property StatisticsViewModel viewModel: null
    property int revision: 0
    readonly property var rows: revision >= 0 && viewModel ? viewModel.therapistRows() : []
    title: "Auslastung je Therapeut"
    subtitle: "Gebuchte gegen verfügbare Zeit"
    icon: 0xE7EF
    padding: 16

    Column {
        width: parent.width
        spacing: 16
        StatisticsNoData {
            visible: root.rows.length === 0
            height: 220
        }
        Repeater {
            model: root.rows
            TooltipDefault {
                objectName: "therapistUtilizationRow"
                required property var modelData
                width: parent.width
                height: 24
                message: modelData.tooltip
                Item {
                    width: parent.width
                    height: 24
                    TextBodyMedium {
                        width: 140
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: ThemeHelpers.onPrimary
                    }
                    Rectangle {
                        x: 148
                        width: parent.width - 148 - 56
                        height: 16
                        radius: 8
                        anchors.verticalCenter: parent.verticalCenter
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
                        Rectangle {
                            width: parent.width * modelData.fraction
                            height: parent.height
                            radius: 8
                            color: modelData.color
                        }
                    }
                    TextBodyMedium {
                        objectName: "therapistUtilizationPercent"
                        width: 48
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        text: modelData.percent
                        color: ThemeHelpers.onPrimary
                    }
                }
            }
        }
    }
}
