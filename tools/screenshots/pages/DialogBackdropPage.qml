import QtQuick
import QtQuick.Layouts
import Halvex

// A patient list as the screen behind a dialog; the dialog layer is the host the fixtures open
// their dialogs in.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        TextTitleLarge { text: "Patienten" }
        FieldOutlinedSearch {
            controller: TextController {}
            Layout.preferredWidth: Math.min(480, page.width - 48)
        }
        Repeater {
            model: ["Wagner, Lena · 12.04.1988 · AOK Nordost", "Öztürk, Mehmet · 03.11.1975 · TK", "Schäfer, Jonas · 27.08.2001 · Barmer",
                    "Brandt, Sophie · 19.02.1969 · privat", "Nowak, Ewa · 30.06.1992 · DAK", "Hoffmann, Klaus · 08.01.1958 · BG"]
            delegate: Column {
                required property string modelData
                Layout.fillWidth: true
                TextBodyLarge { text: modelData; topPadding: 10; bottomPadding: 10 }
                DividerColored { color: ThemeHelpers.withAlpha("white", 0.3); width: page.width - 48 }
            }
        }
        Item { Layout.fillHeight: true }
    }

    DialogLayer {}
}
