import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// The print dialog: the printers of the print system (the default one chosen first) and the number of
// copies. "Drucken" hands the choice to choose(printer, copies) and closes with true.
DialogAlert {
    id: dialog
    objectName: "pdfPrintDialog"
    // [{name, description, isDefault}]
    property var printers: []
    property string documentName: ""
    property int selectedIndex: 0
    property int copies: 1
    property var choose: null

    title: "Drucken"
    message: documentName
    maximumWidth: 420
    confirmLabel: "Drucken"
    confirmIcon: Icons.Print
    confirmAction: () => {
        if (typeof dialog.choose === "function" && dialog.printers.length > 0)
            dialog.choose(dialog.printers[dialog.selectedIndex].name, dialog.copies)
    }

    content: Component {
        ColumnLayout {
            spacing: 8
            TextTitleSmall { text: "Drucker"; Layout.fillWidth: true }
            Repeater {
                model: dialog.printers
                delegate: Rectangle {
                    id: printerRow
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === dialog.selectedIndex
                    objectName: "printerRow"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: 12
                    color: selected ? ThemeHelpers.primaryContainer : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 8
                        Icon {
                            codePoint: Icons.Print
                            size: 20
                            color: printerRow.selected ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
                        }
                        ThemedText {
                            Layout.fillWidth: true
                            text: printerRow.modelData.description
                                  + (printerRow.modelData.isDefault ? " (Standard)" : "")
                            maxLines: 1
                            color: printerRow.selected ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dialog.selectedIndex = printerRow.index
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextBodyMedium { text: "Exemplare"; Layout.fillWidth: true }
                SpinBox {
                    objectName: "copiesBox"
                    from: 1
                    to: 99
                    value: dialog.copies
                    onValueModified: dialog.copies = value
                }
            }
        }
    }
}
