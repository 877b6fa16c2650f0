import QtQuick
import QtQuick.Layouts
import Halvex

// A patient's documents as thumbnails (one that cannot be loaded keeps its placeholder) and the
// questionnaire link's QR code; the fixture sets the addresses.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    // [{url, title}]
    property var documents: []

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 48
        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: page.width - 48
            spacing: 16
            TextTitleLarge { text: "Dokumente"; Layout.fillWidth: true }
            Flow {
                Layout.fillWidth: true
                spacing: 16
                Repeater {
                    model: page.documents
                    delegate: Column {
                        required property var modelData
                        spacing: 6
                        PdfThumbnail {
                            url: modelData.url
                            width: 132
                            height: 187
                            radius: 12
                        }
                        TextBodySmall {
                            width: 132
                            text: modelData.title
                            maxLines: 2
                        }
                    }
                }
            }
            TextTitleLarge { text: "Fragebogen-Link"; Layout.fillWidth: true }
            Rectangle {
                width: 232
                height: 232
                radius: 16
                color: ThemeHelpers.primaryColor
                FormQrCode {
                    anchors.centerIn: parent
                    width: 200
                    height: 200
                    url: "https://formular.halvex.de/f/8c1e2f0a-77b4-4c55-9a0e-1d2f3a4b5c6d"
                }
            }
        }
    }
}
