import QtQuick
import Halvex

// The tile grid of a patient's media: 4 tiles a row from 900 px, 3 from 600, else 2, 12 px apart with
// corners of 16 px; a picture, a video's first frame or a PDF's first page, cropped to fill, with its
// title on a dark gradient (a medium without address shows a placeholder and cannot be opened). A tap
// opens, a long press manages (when given). Without a saved patient, while loading, and without items it
// says so; during an upload a line below.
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
    // function(index), on a long press; none: no long press
    property var manageAction: null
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
                readonly property bool hasUrl: (modelData.url || "") !== ""
                readonly property bool picture: hasUrl && !modelData.isVideo && !modelData.isDocument
                Rectangle {
                    objectName: "tilePlaceholder"
                    anchors.fill: parent
                    visible: !tile.hasUrl
                    color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.2)
                    VamorIcon {
                        anchors.centerIn: parent
                        codePoint: 0xE3AD
                        size: 40
                        color: ThemeHelpers.onPrimary
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: tile.hasUrl
                    sourceComponent: tile.modelData.isVideo ? videoTile : tile.modelData.isDocument ? documentTile : pictureTile
                    Component {
                        id: videoTile
                        VideoThumbnail { url: tile.modelData.url }
                    }
                    Component {
                        id: documentTile
                        PdfThumbnail { url: tile.modelData.url }
                    }
                    Component {
                        id: pictureTile
                        SupabaseImage {
                            objectName: "tilePicture"
                            url: tile.modelData.url
                            fit: PictureView.Cover
                            placeholder: Component {
                                Rectangle {
                                    color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.2)
                                    ProgressRing { anchors.centerIn: parent }
                                }
                            }
                            errorView: Component {
                                Rectangle {
                                    property string error: ""
                                    color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.2)
                                    VamorIcon {
                                        anchors.centerIn: parent
                                        codePoint: 0xE3AD
                                        size: 40
                                        color: ThemeHelpers.onPrimary
                                    }
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    visible: (tile.modelData.title || "").trim() !== ""
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 44
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: "#DE000000" }
                    }
                    Text {
                        objectName: "tileTitle"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        text: (tile.modelData.title || "").trim()
                        color: "white"
                    }
                }
                MouseArea {
                    objectName: "tileMouse"
                    anchors.fill: parent
                    cursorShape: tile.hasUrl ? Qt.PointingHandCursor : Qt.ArrowCursor
                    // A medium without address is not opened; a long press may still rename or delete it.
                    onClicked: if (tile.hasUrl && typeof root.tapAction === "function") root.tapAction(tile.index)
                    onPressAndHold: if (typeof root.manageAction === "function") root.manageAction(tile.index)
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
