import QtQuick
import QtQuick.Controls.Basic
import Halvex

// A picture tile of a section (full width, 157 high, corners 16): the stored picture covering it,
// a spinner while it loads, defaultIcon on the grey background without one or when it fails. While
// the pointer is over it the edit icon fades in; a tap anywhere calls action.
Item {
    id: root
    objectName: "editableImage"

    property string imagePath: ""
    // function().
    property var action: null
    property int defaultIcon: FormIcons.Image
    property color backgroundColor: "#FFE0E0E0"

    property bool hovered: false
    readonly property alias editIcon: editIcon
    readonly property alias picture: picture

    implicitWidth: 320
    implicitHeight: 157

    function _act() { if (typeof action === "function") action() }

    SupabaseImage {
        id: picture
        anchors.fill: parent
        url: root.imagePath
        fit: PictureView.Cover
        radius: 16
        placeholder: Component {
            Rectangle {
                radius: 16
                color: root.backgroundColor
                BusyIndicator { anchors.centerIn: parent; width: 32; height: 32; running: true }
            }
        }
        errorView: Component {
            Rectangle {
                objectName: "imagePlaceholder"
                radius: 16
                color: root.backgroundColor
                Icon {
                    anchors.centerIn: parent
                    codePoint: root.defaultIcon
                    size: 40
                    color: ThemeHelpers.onPrimary
                }
            }
        }
    }
    // An empty path shows the placeholder without asking the picture view.
    Rectangle {
        objectName: "emptyPlaceholder"
        visible: root.imagePath === ""
        anchors.fill: parent
        radius: 16
        color: root.backgroundColor
        Icon {
            anchors.centerIn: parent
            codePoint: root.defaultIcon
            size: 40
            color: ThemeHelpers.onPrimary
        }
    }

    MouseArea {
        objectName: "tileArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: root.hovered = true
        onExited: root.hovered = false
        onClicked: root._act()
    }
    Item {
        id: editIcon
        objectName: "editIcon"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.rightMargin: 8
        width: 40
        height: 40
        opacity: root.hovered ? 1 : 0
        visible: opacity > 0
        enabled: root.hovered
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        Icon {
            anchors.centerIn: parent
            codePoint: FormIcons.Edit
            size: 24
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.hovered
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: root.hovered = true
            onClicked: root._act()
        }
    }
}
