import QtQuick
import Halvex

// The fee agreement sheet as the patient reads it on the tablet, signed.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property alias rows: paper.rows
    property alias signature: paper.signature

    Flickable {
        anchors.fill: parent
        contentHeight: paper.height + 48
        clip: true
        FeeAgreementPaper {
            id: paper
            objectName: "feeAgreementPaper"
            x: 24
            y: 24
            width: Math.min(page.width - 48, 820)
            place: "Freiburg im Breisgau"
            date: new Date(2025, 2, 5)
        }
    }
}
