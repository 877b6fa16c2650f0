import QtQuick
import QtQuick.Layouts
import Halvex

// "Position bearbeiten": the fee item's price and analog flag. "Speichern" closes with
// {priceCents, isAnalog} (an empty or unreadable price is 0), "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "heilpraktikerItemDialog"
    // {type, code, name, priceCents, isAnalog}
    property var item: ({})
    property bool analog: item.isAnalog === true
    readonly property TextController price: TextController { text: HeilpraktikerPriceInput.format(root.item.priceCents || 0) }

    function result() {
        return { priceCents: HeilpraktikerPriceInput.parse(root.price.text), isAnalog: root.analog }
    }

    title: "Position bearbeiten"
    confirmLabel: "Speichern"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() { DialogHost.closeDialogOf(root, root.result(), true) }
    cancelAction: function() { root.close() }

    content: ColumnLayout {
        spacing: 12
        TextTitleMedium {
            objectName: "heilpraktikerItemCode"
            Layout.fillWidth: true
            color: ThemeHelpers.onPrimary
            text: (root.item.type || "") + " " + (root.item.code || "")
        }
        TextBodyMedium {
            objectName: "heilpraktikerItemName"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: root.item.name || ""
        }
        FieldText {
            objectName: "heilpraktikerItemPrice"
            Layout.fillWidth: true
            label: "Preis (€)"
            textColor: ThemeHelpers.onPrimary
            controller: root.price
            keyboardType: Qt.ImhFormattedNumbersOnly
            inputFormatters: [t => HeilpraktikerPriceInput.filter(t)]
            autofocus: true
        }
        Row {
            spacing: 8
            Layout.fillWidth: true
            CheckboxDefault {
                objectName: "heilpraktikerItemAnalog"
                anchors.verticalCenter: parent.verticalCenter
                value: root.analog
                changedAction: v => root.analog = v
            }
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48
                height: analogText.implicitHeight
                Column {
                    id: analogText
                    width: parent.width
                    TextBodyLarge {
                        color: ThemeHelpers.onPrimary
                        text: "Analog"
                    }
                    TextBodySmall {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                        text: "Kennzeichnet die Ziffer als analoge Bewertung (z. B. " + (root.item.code || "") + "a)."
                    }
                }
                MouseArea {
                    objectName: "heilpraktikerItemAnalogText"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.analog = !root.analog
                }
            }
        }
    }
}
