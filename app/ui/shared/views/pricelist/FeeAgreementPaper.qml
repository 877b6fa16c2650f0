import QtQuick
import QtQuick.Layouts
import Halvex

// The fee agreement as a white sheet: title, introduction, one line per row, the total, the payment
// and appointment texts and the signature footer. rows: a list of {name, count, unitPriceCents};
// signature: an image address of the PNG (a "data:" address of its bytes), or "".
Rectangle {
    id: root
    property var rows: []
    property string place: ""
    property date date: new Date(SelectionRules.nowMs())
    property string signature: ""
    property bool formal: true

    readonly property color ink: "black"
    readonly property var lines: FeeAgreementPaperText.lines(rows)
    color: "white"
    radius: 16
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        TextTitleLarge { objectName: "paperTitle"; width: parent.width; text: "Honorarvereinbarung"; color: root.ink }
        Item { width: 1; height: 8 }
        TextBodyMedium { width: parent.width; text: FeeAgreementPaperText.intro(); color: root.ink; wrapMode: Text.WordWrap }
        Item { width: 1; height: 16 }
        Repeater {
            objectName: "rows"
            model: root.lines
            delegate: Item {
                id: line
                required property var modelData
                objectName: "row"
                width: column.width
                implicitHeight: rowLayout.implicitHeight + 8
                RowLayout {
                    id: rowLayout
                    y: 4
                    width: parent.width
                    spacing: 0
                    TextBodyMedium {
                        objectName: "rowName"
                        Layout.fillWidth: true
                        text: line.modelData.name
                        color: root.ink
                        wrapMode: Text.WordWrap
                    }
                    TextBodyMedium { objectName: "rowQuantity"; text: line.modelData.quantity; color: root.ink }
                    Item { Layout.preferredWidth: 16; Layout.preferredHeight: 1 }
                    TextBodyMedium {
                        objectName: "rowAmount"
                        Layout.preferredWidth: 90
                        horizontalAlignment: Text.AlignRight
                        text: line.modelData.amount
                        color: root.ink
                        fontWeight: Font.DemiBold
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.12) }
        Item { width: 1; height: 4 }
        RowLayout {
            width: parent.width
            TextBodyMedium { Layout.fillWidth: true; text: "Gesamt"; color: root.ink; fontWeight: Font.Bold }
            TextBodyMedium { objectName: "total"; text: FeeAgreementPaperText.total(root.rows); color: root.ink; fontWeight: Font.Bold }
        }
        Item { width: 1; height: 16 }
        TextBodySmall { width: parent.width; text: FeeAgreementPaperText.payment(); color: root.ink; wrapMode: Text.WordWrap }
        Item { width: 1; height: 8 }
        TextBodySmall {
            objectName: "appointmentText"
            width: parent.width
            text: FeeAgreementPaperText.appointments()
            color: root.ink
            wrapMode: Text.WordWrap
        }
        Item { width: 1; height: 24 }
        SignedDocumentFooter {
            objectName: "footer"
            width: parent.width
            place: root.place
            date: root.date
            signature: root.signature
            formal: root.formal
        }
    }
}
