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

    // The height of a state's column with `gap` between its shown items.
    function columnHeight(column, gap) {
        let height = 0, shown = 0
        for (let i = 0; i < column.children.length; ++i) {
            const c = column.children[i]
            if (!c.visible) continue
            height += c.height
            ++shown
        }
        return height + gap * Math.max(0, shown - 1)
    }
    // 16 between the items, 8 where the pane is too low for that; a column still higher than the pane
    // starts at its top and scrolls.
    function gapFor(column) { return columnHeight(column, 16) <= height ? 16 : 8 }

    Flickable {
        id: scroller
        objectName: "scannerScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, busyColumn.visible ? busyColumn.height
                                                      : noneColumn.visible ? noneColumn.height : devicesColumn.height)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: busyColumn
            objectName: "scannerBusy"
            visible: root.state_ === "loading" || root.state_ === "scanning"
            x: (scroller.width - width) / 2
            y: Math.max(0, (scroller.height - height) / 2)
            spacing: root.gapFor(busyColumn)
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
            id: noneColumn
            objectName: "scannerNone"
            visible: root.state_ === "none"
            x: (scroller.width - width) / 2
            y: Math.max(0, (scroller.height - height) / 2)
            width: Math.min(parent.width - 32, 480)
            spacing: root.gapFor(noneColumn)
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
            id: devicesColumn
            objectName: "scannerDevices"
            visible: root.state_ === "devices"
            x: (scroller.width - width) / 2
            y: Math.max(0, (scroller.height - height) / 2)
            width: 320
            spacing: root.gapFor(devicesColumn)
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
}
