import QtQuick
import Halvex

// The tile grid of a patient's media: 4 tiles a row from 900 px, 3 from 600, else 2, 12 px apart with
// corners of 16 px; each the picture (a placeholder icon for videos, documents and items without an
// address) with its title on a dark gradient. Without a saved patient, while loading, and without
// items it says so; during an upload a line below.
Column {
    id: root
    objectName: "patientImagesSection"
    property bool hasPatient: true
    property bool loading: false
    property bool uploading: false
    // [{url, title, isVideo, isDocument}]
    property var items: []
    // function(index)
    property var tapAction: null
    readonly property int perRow: width >= 900 ? 4 : width >= 600 ? 3 : 2
    readonly property real tileSize: Math.max(0, (width - 12 * (perRow - 1)) / perRow)
    readonly property bool empty: hasPatient && !loading && !uploading && items.length === 0

    spacing: 12

    TextBodyLarge {
        objectName: "imagesNoPatient"
        visible: !root.hasPatient
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: "Bitte zuerst den Patienten speichern."
        color: ThemeHelpers.onPrimary
    }
    ProgressRing {
        objectName: "imagesLoading"
        visible: root.hasPatient && root.loading
        anchors.horizontalCenter: parent.horizontalCenter
    }
    TextBodyLarge {
        objectName: "imagesEmpty"
        visible: root.hasPatient && !root.loading && !root.uploading && root.items.length === 0
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Noch keine Bilder, Videos oder Dokumente vorhanden."
        color: ThemeHelpers.onPrimary
    }
    Flow {
        objectName: "imagesGrid"
        visible: root.hasPatient && !root.loading && root.items.length > 0
        width: root.width
        spacing: 12
        Repeater {
            model: root.items
            delegate: Rectangle {
                id: tile
                required property var modelData
                required property int index
                objectName: "imageTile"
                width: root.tileSize
                height: root.tileSize
                radius: 16
                clip: true
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
                readonly property bool picture: !modelData.isVideo && !modelData.isDocument && (modelData.url || "") !== ""
                Image {
                    anchors.fill: parent
                    visible: tile.picture
                    source: tile.picture ? tile.modelData.url : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                VamorIcon {
                    anchors.centerIn: parent
                    visible: !tile.picture
                    codePoint: tile.modelData.isVideo ? 0xE04B : tile.modelData.isDocument ? 0xE873 : 0xE3F4
                    size: 40
                    color: ThemeHelpers.onPrimary
                }
                Rectangle {
                    visible: (tile.modelData.title || "") !== ""
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 44
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: "#B0000000" }
                    }
                    TextBodyMedium {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        elide: Text.ElideRight
                        text: tile.modelData.title || ""
                        color: "white"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (typeof root.tapAction === "function") root.tapAction(tile.index)
                }
            }
        }
    }
    TextBodyMedium {
        objectName: "imagesUploading"
        visible: root.uploading
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: "Wird hochgeladen..."
        color: ThemeHelpers.onPrimary
    }
}
