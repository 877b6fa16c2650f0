import QtQuick
import Halvex

// The catchment map's title over its top left corner: a rounded box over a blur of the map, filled
// in the dark card colour and framed like a section, only as large as its icon and two lines.
Item {
    id: root
    objectName: "catchmentMapHeader"
    property Item backdrop: null
    readonly property real cornerRadius: 16

    width: row.implicitWidth + 32
    height: row.implicitHeight + 16

    BackdropBlur {
        anchors.fill: parent
        backdrop: root.backdrop
        ground: "#EEF2F1"
        blurRadius: 6
        topLeftRadius: root.cornerRadius
        topRightRadius: root.cornerRadius
        bottomLeftRadius: root.cornerRadius
        bottomRightRadius: root.cornerRadius
    }
    SurfaceBox {
        anchors.fill: parent
        color: Qt.rgba(0x06 / 255, 0x67 / 255, 0x5F / 255, 215 / 255)
        blurRadius: 6
        topLeftRadius: root.cornerRadius
        topRightRadius: root.cornerRadius
        bottomLeftRadius: root.cornerRadius
        bottomRightRadius: root.cornerRadius
        borderWidth: 1
        borderColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)
    }
    Row {
        id: row
        x: 16
        y: 8
        spacing: 8
        VamorIcon {
            codePoint: 0xE55B
            size: 22
            color: ThemeHelpers.onPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            TextTitleMedium {
                objectName: "catchmentMapTitle"
                text: "Einzugsgebiet der Praxis"
                fontWeight: Font.Bold
                color: ThemeHelpers.onPrimary
                wrapMode: Text.NoWrap
            }
            TextBodyMedium {
                text: "Patienten nach Region"
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.6)
                wrapMode: Text.NoWrap
            }
        }
    }
}
