import QtQuick
import Halvex

// The page frame of the information screens: in landscape a title row with the back button above
// the content, which sits in a rounded card 16 from both sides; in portrait the content fills the
// width below a bar in the secondary colour with the back button and the title.
Rectangle {
    id: root
    objectName: "infoScreenFrame"
    property string title: ""
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    default property alias content: body.data
    readonly property bool portrait: width <= height
    readonly property real contentWidth: body.width

    function popOnce() { Navigation.popOnce(root) }

    color: ThemeHelpers.canvasColor

    Rectangle {
        id: bar
        objectName: "infoTitleBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        z: 2
        color: root.portrait ? Qt.rgba(ThemeHelpers.secondaryColor.r, ThemeHelpers.secondaryColor.g,
                                       ThemeHelpers.secondaryColor.b, 0.92) : "transparent"
        ButtonIconBack {
            id: back
            objectName: "infoBack"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            pressAction: () => root.popOnce()
        }
        TextTitleLarge {
            objectName: "infoTitle"
            anchors { left: back.right; leftMargin: 12; right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.title
            color: ThemeHelpers.onSecondary
            maxLines: 1
        }
    }

    Rectangle {
        id: card
        anchors {
            left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom
            leftMargin: root.portrait ? 0 : 16; rightMargin: root.portrait ? 0 : 16; bottomMargin: root.portrait ? 0 : 16
        }
        radius: root.portrait ? 0 : 24
        color: root.portrait ? "transparent" : Qt.rgba(ThemeHelpers.primaryContainer.r, ThemeHelpers.primaryContainer.g,
                                                       ThemeHelpers.primaryContainer.b, 0.85)
        clip: true
        Item {
            id: body
            anchors { fill: parent; margins: 16 }
        }
    }
}
