import QtQuick
import Halvex

// The modal frame of one open dialog (DialogHost creates it): a dark barrier over the whole host
// that takes every pointer event and the keyboard, with the dialog view above it. A tap on the
// barrier or Escape closes the dialog without a result when barrierDismissible is set.
FocusScope {
    id: root
    objectName: "dialogScrim"
    property bool barrierDismissible: true
    readonly property alias contentHolder: holder

    anchors.fill: parent
    z: 900
    focus: true

    Rectangle {
        anchors.fill: parent
        color: "#8A000000"
    }
    MouseArea {
        objectName: "dialogBarrier"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onClicked: if (root.barrierDismissible) DialogHost.closeDialogOf(root)
        onWheel: (wheel) => wheel.accepted = true
    }
    Item {
        id: holder
        anchors.fill: parent
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) children[i].anchors.fill = holder
        }
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        if (root.barrierDismissible) DialogHost.closeDialogOf(root)
    }
}
