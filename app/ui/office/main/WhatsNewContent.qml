import QtQuick
import Halvex

// The release notes in up to three columns of section cards, each section placed in the lowest
// column so far.
Item {
    id: root
    objectName: "whatsNewContent"
    property var sections: []
    property real screenWidth: Window.window ? Window.window.width : 1000
    readonly property WhatsNewModel model: WhatsNewModel {}
    // Never wider than the dialog's body.
    property real availableWidth: parent && parent.width > 0 ? parent.width : 1e9
    readonly property real contentWidth: Math.min(model.contentWidth(screenWidth), availableWidth)
    readonly property int columnCount: model.columns(contentWidth)
    readonly property var columns: model.distribute(sections, columnCount)
    readonly property real columnWidth: (contentWidth - 16 * (columnCount - 1)) / columnCount

    implicitWidth: contentWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 16
        Repeater {
            model: root.columns
            delegate: Column {
                required property var modelData
                objectName: "whatsNewColumn"
                width: root.columnWidth
                spacing: 16
                Repeater {
                    model: parent.modelData
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        objectName: "whatsNewCard"
                        width: root.columnWidth
                        height: cardColumn.implicitHeight + 32
                        radius: 24
                        color: Qt.rgba(1, 1, 1, 0.08)
                        Column {
                            id: cardColumn
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 8
                            TextTitleSmall {
                                width: parent.width
                                text: card.modelData.title
                                fontWeight: Font.Bold
                                color: ThemeHelpers.onPrimary
                            }
                            Repeater {
                                model: card.modelData.items
                                delegate: Row {
                                    required property string modelData
                                    width: cardColumn.width
                                    spacing: 8
                                    TextBodyMedium { id: bullet; text: "•"; color: ThemeHelpers.onPrimary }
                                    TextBodyMedium {
                                        width: parent.width - bullet.width - 8
                                        text: parent.modelData
                                        color: ThemeHelpers.onPrimary
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
