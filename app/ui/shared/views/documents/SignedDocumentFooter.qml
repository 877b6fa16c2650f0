import QtQuick
import Halvex

// The place-and-date field and the signature field of a practice document, side by side.
// formal: the practice's form of address ("Sie"); signature: an image address of the PNG, or "".
Item {
    id: root
    property string place: ""
    property date date: new Date(SelectionRules.nowMs())
    property string signature: ""
    property bool formal: true

    readonly property string dateText: Qt.formatDate(date, "dd.MM.yyyy")
    readonly property real fieldWidth: (width - 24) / 2
    implicitHeight: placeField.implicitHeight

    component Highlight: Rectangle {
        property bool filled: false
        radius: 8
        border.width: 1
        border.color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.5)
        color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, filled ? 0.03 : 0.06)
    }

    component Field: Column {
        property alias caption: captionText.text
        default property alias box: boxItem.data
        width: root.fieldWidth
        anchors.bottom: parent.bottom
        Item { id: boxItem; width: parent.width; height: 72 }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.45) }
        Item { width: 1; height: 4 }
        TextBodySmall { id: captionText; width: parent.width; color: Qt.rgba(0, 0, 0, 0.54) }
    }

    Field {
        id: placeField
        objectName: "placeField"
        caption: "Ort, Datum"
        TextBodyMedium {
            objectName: "placeText"
            visible: root.place.trim() !== ""
            anchors { left: parent.left; bottom: parent.bottom; bottomMargin: 4 }
            width: parent.width
            text: root.place.trim() + ", " + root.dateText
            color: Qt.rgba(0, 0, 0, 0.87)
        }
        Highlight {
            objectName: "placeHint"
            visible: root.place.trim() === ""
            anchors.fill: parent
            Row {
                anchors { fill: parent; margins: 4 }
                spacing: 8
                TextBodySmall {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - dateHint.width - 8
                    text: root.formal ? "Tragen Sie unten Ihren Ort ein" : "Trage unten deinen Ort ein"
                    color: ThemeHelpers.primaryColor
                }
                TextBodyMedium {
                    id: dateHint
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.dateText
                    color: Qt.rgba(0, 0, 0, 0.87)
                }
            }
        }
    }
    Field {
        id: caption
        objectName: "signatureField"
        x: root.fieldWidth + 24
        caption: "Unterschrift Patient"
        Highlight {
            anchors.fill: parent
            filled: root.signature !== ""
            SupabaseImage {
                visible: root.signature !== ""
                anchors { fill: parent; margins: 4 }
                url: root.signature
                fit: PictureView.Contain
            }
            TextBodySmall {
                objectName: "signatureHint"
                visible: root.signature === ""
                anchors { fill: parent; margins: 4 }
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: root.formal ? "Hier landet Ihre Unterschrift" : "Hier landet deine Unterschrift"
                color: ThemeHelpers.primaryColor
            }
        }
    }
}
