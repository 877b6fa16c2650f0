import QtQuick
import Halvex

// The practice settings' way to the GKV master-data import, for those who may change the practice's
// settings; the practice page shows it while its own screen is not built.
Column {
    id: entry
    objectName: "gkvImportSettings"
    // Whether the page that holds the entry shows it at all.
    property bool shown: true
    visible: shown && access.allowed
    spacing: 8

    GkvImportAccess { id: access }

    TextTitleSmall {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Einstellungen"
    }
    ButtonOutlined {
        objectName: "gkvImportSettingsButton"
        anchors.horizontalCenter: parent.horizontalCenter
        label: "GKV-Stammdaten importieren"
        icon: 0xF09B
        pressAction: () => Navigation.pushRoute(entry, "GkvStammdatenImportRoute")
    }
}
