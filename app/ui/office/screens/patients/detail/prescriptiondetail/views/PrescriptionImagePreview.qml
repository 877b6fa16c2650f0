import QtQuick
import Halvex

// The scan fitted into the window, 24 in from its edges, zoomable from 1 to 4 (wheel or pinch).
Item {
    id: root
    objectName: "prescriptionImagePreview"
    property string source: ""
    property string url: ""
    property real zoom: 1
    anchors.fill: parent

    MouseArea { anchors.fill: parent; onClicked: DialogHost.closeDialogOf(root) }
    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 24
        contentWidth: width * root.zoom
        contentHeight: height * root.zoom
        clip: true
        Item {
            width: flick.contentWidth
            height: flick.contentHeight
            Image {
                visible: root.source !== ""
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                source: root.source
            }
            SupabaseImage {
                visible: root.source === ""
                anchors.fill: parent
                fit: PictureView.Contain
                url: visible ? root.url : ""
            }
        }
        PinchArea {
            anchors.fill: parent
            onPinchUpdated: pinch => root.zoom = Math.max(1, Math.min(4, root.zoom * pinch.scale / pinch.previousScale))
        }
        WheelHandler {
            onWheel: event => root.zoom = Math.max(1, Math.min(4, root.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)))
        }
    }
}
