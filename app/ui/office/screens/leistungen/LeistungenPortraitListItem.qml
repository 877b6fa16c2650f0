import QtQuick
import Halvex

// A row of the portrait catalogue list: title (one line), subtitle (one line, when not empty) and the
// price at the right; with a delete action, a delete button that shows while the pointer hovers over
// the row (a long press shows it on touch) asks before running it. A tap runs the tap action.
Item {
    id: root
    property string heroTag: ""
    property string title: ""
    property string subtitle: ""
    property string priceText: ""
    property var tapAction: null
    property string dialogTitle: ""
    property string dialogMessage: ""
    property var deleteAction: null
    property bool hovered: hover.hovered || touchShown

    property bool touchShown: false

    objectName: heroTag
    implicitHeight: Math.max(52, texts.implicitHeight + 16)

    HoverHandler { id: hover }
    TapHandler {
        // The release of a long press is no tap, even where the event times put it just under the threshold.
        property bool heldLong: false
        onPressedChanged: if (pressed) heldLong = false
        onTapped: {
            if (heldLong) return
            root.touchShown = false
            if (root.tapAction) root.tapAction()
        }
        onLongPressed: {
            heldLong = true
            root.touchShown = true
        }
    }

    function askDelete() {
        DialogHost.showDialog("DialogAlert", {
            title: root.dialogTitle,
            message: root.dialogMessage,
            maximumWidth: 380,
            confirmLabel: "Löschen",
            cancelLabel: "Abbrechen",
            destructive: true,
            confirmAction: () => { if (root.deleteAction) root.deleteAction() }
        })
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: price.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        TextBodyMedium {
            objectName: "leistungenRowTitle"
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: ThemeHelpers.onPrimary
        }
        TextBodyMedium {
            objectName: "leistungenRowSubtitle"
            visible: root.subtitle !== ""
            width: parent.width
            text: root.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            opacity: 0.7
            color: ThemeHelpers.onPrimary
        }
    }
    TextBodyMedium {
        id: price
        objectName: "leistungenRowPrice"
        anchors.right: deleteButton.visible ? deleteButton.left : parent.right
        anchors.rightMargin: deleteButton.visible ? 8 : 16
        anchors.verticalCenter: parent.verticalCenter
        text: root.priceText
        color: ThemeHelpers.onPrimary
    }
    ButtonIcon {
        id: deleteButton
        objectName: "leistungenRowDelete"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: root.deleteAction !== null
        icon: Icons.Delete
        color: ThemeHelpers.onPrimary
        opacity: root.hovered ? 1 : 0
        enabled: root.hovered
        pressAction: () => root.askDelete()
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
