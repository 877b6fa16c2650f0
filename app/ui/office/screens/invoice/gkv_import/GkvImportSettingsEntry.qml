import QtQuick
import Halvex

// The practice settings' way to the GKV master-data import, for those who may change the practice's
// settings.
Column {
    id: entry
    objectName: "gkvImportSettings"
    // Whether the page that holds the entry shows it at all.
    property bool shown: true
    // Whether the acting person may import.
    readonly property bool allowed: access.allowed
    visible: shown && allowed
    spacing: 8

    GkvImportAccess { id: access }

    ButtonOutlined {
        objectName: "gkvImportSettingsButton"
        anchors.horizontalCenter: parent.horizontalCenter
        label: "GKV-Stammdaten importieren"
        icon: 0xF09B
        pressAction: () => Navigation.pushRoute(entry, "GkvStammdatenImportRoute")
    }
}
