import QtQuick
import Halvex

// The only page when the application cannot start: independent of the router, the theme and the
// services. downloadPage: the maker's download page without a scheme (a build setting).
Rectangle {
    id: root
    objectName: "bootErrorApp"
    property string errorText: ""
    property string downloadPage: BrandInfo.downloadPage
    color: "#06675F"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width, 520) - 48
        spacing: 0
        Canvas {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = "white"
                ctx.fillStyle = "white"
                ctx.lineWidth = 4.5
                ctx.lineCap = "round"
                ctx.beginPath(); ctx.arc(28, 28, 23, 0, Math.PI * 2); ctx.stroke()
                ctx.beginPath(); ctx.moveTo(28, 16); ctx.lineTo(28, 31); ctx.stroke()
                ctx.beginPath(); ctx.arc(28, 39, 2.8, 0, Math.PI * 2); ctx.fill()
            }
        }
        Item { width: 1; height: 16 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "halvex konnte nicht starten"
            color: "white"
            font.pixelSize: 20
            font.weight: 600
        }
        Item { width: 1; height: 12 }
        Text {
            objectName: "bootErrorHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Bitte starte den Rechner neu und öffne halvex erneut. Hilft das nicht, installiere die aktuelle Version von "
                  + root.downloadPage + " und melde dich beim Support."
            color: "white"
            font.pixelSize: 14
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "bootErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 6
            elide: Text.ElideRight
            text: root.errorText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 11
        }
    }
}
