import QtQuick
import QtQuick.Layouts
import Halvex

// A frame around any content with an action row. Every button runs its action (not awaited) and
// then, with closeOnAction, closes the dialog without a result; the frame never answers itself.
Item {
    id: root
    objectName: "dialogAlertContent"

    property string title: ""
    // What the title line shows (derived frames change it, e.g. for a second stage).
    property string displayedTitle: title
    property Component content: null
    property string confirmLabel: "OK"
    property int confirmIcon: 0
    property var confirmAction: null
    property string cancelLabel: "Abbrechen"
    property int cancelIcon: Icons.Close
    property var cancelAction: null
    property string firstExtraLabel: ""
    property int firstExtraIcon: 0
    property var firstExtraAction: null
    property string secondExtraLabel: ""
    property int secondExtraIcon: Icons.More
    property var secondExtraAction: null
    property bool destructive: false
    property color backgroundColor: ThemeHelpers.primaryColor
    // Transparent: none.
    property color actionColor: "transparent"
    property bool contentOnly: false
    property bool showConfirm: true
    // Not empty: the confirm button is disabled and explains why.
    property string confirmDisabledHint: ""
    property bool closeOnAction: true
    property real windowWidth: width
    property real windowHeight: height
    // The content's width where the window allows it.
    property real maxContentWidth: 460

    readonly property real contentWidth: Math.max(0, Math.min(maxContentWidth, windowWidth - 80))
    readonly property color accent: actionColor.a > 0 ? actionColor : ThemeHelpers.secondaryColor
    readonly property color confirmFill: destructive ? ThemeHelpers.error
                                         : actionColor.a > 0 ? actionColor : ThemeHelpers.primaryContainer
    readonly property color confirmText: !destructive && actionColor.a === 0 ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
    readonly property int effectiveConfirmIcon: confirmIcon > 0 ? confirmIcon
                                                : destructive ? Icons.Delete
                                                : confirmLabel === "Speichern" ? Icons.Save : Icons.Check
    readonly property alias card: card
    readonly property alias body: bodyLoader
    readonly property alias confirmButton: confirmButton
    readonly property alias cancelButton: cancelButton
    readonly property alias firstExtraButton: firstExtra
    readonly property alias secondExtraButton: secondExtra

    // Closes the dialog around the frame without a result (the nearest router's one step back).
    function close() { DialogHost.closeDialogOf(root) }

    function run(action) {
        if (typeof action === "function") action()
        if (closeOnAction) close()
    }

    Rectangle {
        id: card
        objectName: "dialogCard"
        anchors.centerIn: parent
        width: root.contentWidth + 32
        height: Math.min(column.implicitHeight + 32, root.windowHeight - 32)
        radius: 36
        color: root.backgroundColor

        MouseArea { anchors.fill: parent }

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: column.implicitHeight
            clip: contentHeight > height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                width: scroller.width
                spacing: 16

                TextTitleLarge {
                    objectName: "dialogTitle"
                    text: root.displayedTitle
                    visible: root.displayedTitle !== ""
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Loader {
                    id: bodyLoader
                    sourceComponent: root.content
                    Layout.fillWidth: true
                    focus: true
                }
                // A wrapping row in this order: cancel, first extra, second extra, confirm. Each line is
                // filled from the start in that order and aligned to the end, so confirm ends the last line.
                Item {
                    id: actionRow
                    objectName: "dialogActions"
                    visible: !root.contentOnly
                    Layout.fillWidth: true
                    implicitHeight: placement.height
                    readonly property var buttons: [cancelButton, firstExtra, secondExtra, confirmButton]
                    readonly property var placement: {
                        const gap = 8
                        const lines = []
                        let line = []
                        let used = 0
                        for (let i = 0; i < buttons.length; ++i) {
                            const b = buttons[i]
                            if (!b.visible) continue
                            const w = b.implicitWidth
                            if (line.length > 0 && used + gap + w > width) {
                                lines.push({ items: line, width: used })
                                line = []
                                used = 0
                            }
                            used += (line.length > 0 ? gap : 0) + w
                            line.push(b)
                        }
                        if (line.length > 0) lines.push({ items: line, width: used })
                        const spots = new Map()
                        let y = 0
                        for (const l of lines) {
                            let h = 0
                            for (const b of l.items) h = Math.max(h, b.implicitHeight)
                            let x = Math.max(0, width - l.width)
                            for (const b of l.items) {
                                spots.set(b, Qt.point(x, y + (h - b.implicitHeight) / 2))
                                x += b.implicitWidth + gap
                            }
                            y += h + gap
                        }
                        return { spots: spots, height: Math.max(0, y - gap) }
                    }
                    function spotOf(b) { return placement.spots.get(b) || Qt.point(0, 0) }

                    ButtonOutlined {
                        id: cancelButton
                        x: actionRow.spotOf(cancelButton).x
                        y: actionRow.spotOf(cancelButton).y
                        label: root.cancelLabel
                        icon: root.cancelIcon
                        accentColor: root.accent
                        pressAction: function() { root.run(root.cancelAction) }
                    }
                    ButtonOutlined {
                        id: firstExtra
                        x: actionRow.spotOf(firstExtra).x
                        y: actionRow.spotOf(firstExtra).y
                        visible: root.firstExtraLabel !== ""
                        label: root.firstExtraLabel
                        icon: root.firstExtraIcon
                        accentColor: root.accent
                        pressAction: function() { root.run(root.firstExtraAction) }
                    }
                    ButtonOutlined {
                        id: secondExtra
                        x: actionRow.spotOf(secondExtra).x
                        y: actionRow.spotOf(secondExtra).y
                        visible: root.secondExtraLabel !== ""
                        label: root.secondExtraLabel
                        icon: root.secondExtraIcon
                        accentColor: root.accent
                        pressAction: function() { root.run(root.secondExtraAction) }
                    }
                    ButtonPrimary {
                        id: confirmButton
                        x: actionRow.spotOf(confirmButton).x
                        y: actionRow.spotOf(confirmButton).y
                        visible: root.showConfirm
                        label: root.confirmLabel
                        icon: root.effectiveConfirmIcon
                        backgroundColor: root.confirmFill
                        foregroundColor: root.confirmText
                        disabledHint: root.confirmDisabledHint
                        pressAction: function() { root.run(root.confirmAction) }
                    }
                }
            }
        }
    }
}
