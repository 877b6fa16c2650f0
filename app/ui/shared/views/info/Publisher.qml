import QtQuick
import Halvex

// The publisher's address (settings of the build).
Section {
    title: "Herausgeber"
    subtitle: "Adresse"
    icon: 0xE0AF
    Column {
        x: 16
        width: parent.width - 32
        bottomPadding: 8
        Repeater {
            model: BrandInfo.publisherLines
            TextBodyMedium { required property string modelData; text: modelData; color: ThemeHelpers.onPrimary }
        }
    }
}
