import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The picture of an address a record holds ("asset://…", "data:…" or a storage address), cached for the
// whole process. placeholder: shown while loading (a centred progress ring without one); errorView:
// shown instead of the picture on every failure, with `error` set to the reason.
Item {
    id: root
    property string url: ""
    property int fit: PictureView.Cover
    property real radius: 0
    property Component placeholder: null
    property Component errorView: null
    readonly property alias status: picture.status
    readonly property alias error: picture.error

    implicitWidth: 48
    implicitHeight: 48

    PictureView {
        id: picture
        objectName: "picture"
        anchors.fill: parent
        address: root.url
        fillMode: root.fit
        radius: root.radius
        visible: status === "ready"
    }

    Loader {
        id: waiting
        anchors.fill: parent
        active: picture.status === "loading"
        sourceComponent: root.placeholder ? root.placeholder : progressRing
    }

    Loader {
        id: failed
        objectName: "errorView"
        anchors.fill: parent
        active: picture.status === "error" && root.errorView !== null
        sourceComponent: root.errorView
        onLoaded: if (item && item.hasOwnProperty("error")) item.error = Qt.binding(() => picture.error)
    }

    Component {
        id: progressRing
        Item {
            BusyIndicator {
                anchors.centerIn: parent
                width: Math.min(32, parent.width)
                height: width
                running: true
            }
        }
    }
}
