import QtQuick
import Halvex

// "Verlauf": the invoice's events, oldest first, each a dot in its colour with a lighter rim, a line
// down to the next event, its label and its time.
Section {
    id: root
    objectName: "timelineSection"
    property InvoiceDetailPage page: null
    readonly property var events: page && page.page.timeline ? page.page.timeline : []

    title: "Verlauf"
    subtitle: "Rechnungs-Status"
    icon: 0xE889
    padding: 16

    Column {
        width: parent.width
        TextBodyMedium {
            objectName: "timelineEmpty"
            visible: root.events.length === 0
            x: 8
            color: ThemeHelpers.onPrimary
            text: "Noch keine Ereignisse."
        }
        Repeater {
            model: root.events
            delegate: Item {
                id: event
                required property var modelData
                required property int index
                readonly property bool last: index === root.events.length - 1
                objectName: "timelineEvent" + index
                width: parent.width
                height: texts.implicitHeight + (last ? 0 : 16)
                Rectangle {
                    objectName: "timelineDot"
                    x: 8
                    y: 2
                    width: 16
                    height: 16
                    radius: 8
                    color: event.modelData.color
                    border.width: 3
                    border.color: event.modelData.rimColor
                }
                Rectangle {
                    objectName: "timelineLine"
                    visible: !event.last
                    x: 15
                    y: 20
                    width: 2
                    height: event.height - 20
                    color: event.modelData.color
                    opacity: 0.4
                }
                Column {
                    id: texts
                    x: 36
                    width: parent.width - 36
                    TextTitleMedium {
                        objectName: "timelineLabel"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.onPrimary
                        text: event.modelData.label
                    }
                    TextBodySmall {
                        objectName: "timelineDate"
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                        text: event.modelData.date
                    }
                }
            }
        }
    }
}
