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

    readonly property real contentWidth: Math.max(0, Math.min(460, windowWidth - 80))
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
                // Right to left, so the confirm button ends the row; order on screen: cancel,
                // first extra, second extra, confirm.
                Flow {
                    id: actionRow
                    objectName: "dialogActions"
                    visible: !root.contentOnly
                    Layout.fillWidth: true
                    layoutDirection: Qt.RightToLeft
                    spacing: 8
                    ButtonPrimary {
                        id: confirmButton
                        visible: root.showConfirm
                        label: root.confirmLabel
                        icon: root.effectiveConfirmIcon
                        backgroundColor: root.confirmFill
                        foregroundColor: root.confirmText
                        disabledHint: root.confirmDisabledHint
                        pressAction: function() { root.run(root.confirmAction) }
                    }
                    ButtonOutlined {
                        id: secondExtra
                        visible: root.secondExtraLabel !== ""
                        label: root.secondExtraLabel
                        icon: root.secondExtraIcon
                        accentColor: root.accent
                        pressAction: function() { root.run(root.secondExtraAction) }
                    }
                    ButtonOutlined {
                        id: firstExtra
                        visible: root.firstExtraLabel !== ""
                        label: root.firstExtraLabel
                        icon: root.firstExtraIcon
                        accentColor: root.accent
                        pressAction: function() { root.run(root.firstExtraAction) }
                    }
                    ButtonOutlined {
                        id: cancelButton
                        label: root.cancelLabel
                        icon: root.cancelIcon
                        accentColor: root.accent
                        pressAction: function() { root.run(root.cancelAction) }
                    }
                }
            }
        }
    }
}
