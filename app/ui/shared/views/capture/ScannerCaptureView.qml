import QtQuick
import Halvex

// The scanner pane: searches the scanners, lets the user pick one and scans a page with it; a running scan
// can be cancelled, which searches again. Each scanned page goes to captured(bytes); a host's failure or an
// empty scan shows under the buttons.
Item {
    id: root
    objectName: "scannerCaptureView"
    property ScannerCaptureModel model: ScannerCaptureModel {}
    property color foreground: ThemeHelpers.onPrimaryContainer
    signal captured(var bytes)

    readonly property string state_: model.loading ? "loading" : model.scanning ? "scanning"
                                   : model.devices.length === 0 ? "none" : "devices"

    Connections {
        target: root.model
        function onCaptured(bytes) { root.captured(bytes) }
    }

    Column {
        objectName: "scannerBusy"
        visible: root.state_ === "loading" || root.state_ === "scanning"
        anchors.centerIn: parent
        spacing: 16
        ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; color: root.foreground }
        TextBodyMedium {
            objectName: "scannerBusyText"
            anchors.horizontalCenter: parent.horizontalCenter
            color: root.foreground
            text: root.state_ === "loading" ? "Scanner werden gesucht …" : "Scan läuft … bitte warten."
        }
        // A scanner that keeps the scan running would hold the pane until the host gives up.
        ButtonOutlined {
            objectName: "scannerCancel"
            visible: root.state_ === "scanning"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Abbrechen"
            icon: 0xE5CD
            textColor: root.foreground
            accentColor: root.foreground
            pressAction: () => root.model.cancelScan()
        }
    }

    Column {
        objectName: "scannerNone"
        visible: root.state_ === "none"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 16
        Icon { anchors.horizontalCenter: parent.horizontalCenter; codePoint: 0xE329; size: 48; color: root.foreground }
        TextBodyMedium {
            objectName: "scannerNoneText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.foreground
            text: "Kein Scanner gefunden. Verbinde einen USB- oder Netzwerkscanner und suche erneut."
        }
        ButtonOutlined {
            objectName: "scannerSearchAgainNone"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Erneut suchen"
            icon: 0xE5D5
            textColor: root.foreground
            accentColor: root.foreground
            pressAction: () => root.model.loadDevices()
        }
    }

    Column {
        objectName: "scannerDevices"
        visible: root.state_ === "devices"
        anchors.centerIn: parent
        width: 320
        spacing: 16
        TextTitleMedium {
            anchors.horizontalCenter: parent.horizontalCenter
            color: root.foreground
            text: "Scanner auswählen"
        }
        FieldDropDown {
            objectName: "scannerChoice"
            width: 320
            label: "Scanner"
            items: root.model.devices.map(d => d.id)
            itemLabel: id => { const d = root.model.devices.find(e => e.id === id); return d ? d.name : "" }
            value: root.model.selectedDeviceId || null
            changedAction: id => root.model.selectedDeviceId = id
        }
        ButtonPrimary {
            objectName: "scannerScan"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Scannen"
            icon: 0xE329
            pressAction: () => root.model.scan()
        }
        TextBodyMedium {
            objectName: "scannerError"
            visible: root.model.errorText !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: ThemeHelpers.error
            text: root.model.errorText
        }
        ButtonOutlined {
            objectName: "scannerSearchAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Erneut suchen"
            icon: 0xE5D5
            textColor: root.foreground
            accentColor: root.foreground
            pressAction: () => root.model.loadDevices()
        }
    }
}
