import QtQuick
import Halvex

// The warning about unsettled chargebacks that the status filter hides, with the button that shows
// them; takes no space while none are hidden.
Item {
    id: root
    objectName: "bankChargebackHint"
    property InvoiceViewModel viewModel: null

    readonly property bool shown: viewModel ? viewModel.hasHiddenChargebacks : false
    readonly property int count: viewModel ? viewModel.chargebackCount : 0
    readonly property color red: "#C34A36"
    readonly property string message: "Auf dem Konto liegt " + (count === 1 ? "eine Rückbuchung" : count + " Rückbuchungen")
                                      + ". Das Geld ist zurückgegangen — die zugehörige Rechnung gilt womöglich noch als bezahlt."

    visible: shown
    implicitWidth: 600
    implicitHeight: shown ? box.height : 0
    height: implicitHeight

    Rectangle {
        id: box
        objectName: "bankChargebackBox"
        width: parent.width
        height: content.height + 24
        radius: 16
        color: ThemeHelpers.withAlpha(root.red, 0.15)
        border.width: 1
        border.color: root.red
        Row {
            id: content
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12
            VamorIcon {
                codePoint: Icons.Warning
                size: 24
                color: root.red
                anchors.verticalCenter: parent.verticalCenter
            }
            TextBodyMedium {
                objectName: "bankChargebackText"
                width: content.width - 36 - button.width - 12
                text: root.message
                color: ThemeHelpers.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            ButtonOutlined {
                id: button
                objectName: "bankChargebackReveal"
                label: "Rückbuchungen anzeigen"
                // Outlined in red; its label in the message's colour, which reads on the red band
                // (red on it does not).
                accentColor: root.red
                textColor: ThemeHelpers.onPrimary
                compact: true
                pressAction: function() { if (root.viewModel) root.viewModel.revealChargebacks() }
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
