import QtQuick
import Halvex

// The quick view beside the calendar: the patient and the prescription's summary, the appointment's
// hints, the prescription's appointments, and open, status and print at the foot.
Section {
    id: root
    objectName: "quickViewPanel"
    property CalendarViewModel viewModel: null
    readonly property var quickView: viewModel ? viewModel.quickView : ({})
    readonly property bool printing: !!viewModel && viewModel.printingQuickView

    alpha: 235
    // The tiles' tooltips go with the panel.
    Component.onDestruction: AppointmentTileValues.dismissTooltips()
    // Stepping to another appointment (arrow keys) closes the tooltip of the tile left behind.
    readonly property var shownAppointmentId: viewModel ? viewModel.quickViewAppointmentId : null
    onShownAppointmentIdChanged: AppointmentTileValues.dismissTooltips()
    cornerSize: 1

    Item {
        width: root.width
        height: root.height

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors { leftMargin: 16; topMargin: 8; rightMargin: 8 }
            height: Math.max(48, titles.implicitHeight + 8)
            Icon {
                id: headIcon
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                codePoint: 0xE616
                size: 24
                color: ThemeHelpers.onPrimary
            }
            Column {
                id: titles
                anchors { left: headIcon.right; leftMargin: 12; right: close.left; rightMargin: 8
                          verticalCenter: parent.verticalCenter }
                TextTitleMedium {
                    objectName: "quickViewTitle"
                    width: parent.width
                    text: root.quickView.title || ""
                    color: ThemeHelpers.onPrimary
                    maxLines: 1
                }
                TextBodySmall {
                    objectName: "quickViewSummary"
                    width: parent.width
                    text: root.quickView.summary || ""
                    color: ThemeHelpers.onPrimary
                }
            }
            TooltipDefault {
                id: close
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                message: "Schließen (Esc) · Pfeiltasten wechseln"
                ButtonIcon {
                    objectName: "quickViewClose"
                    icon: 0xE5CD
                    color: ThemeHelpers.onPrimary
                    pressAction: function() { if (root.viewModel) root.viewModel.closeQuickView() }
                }
            }
        }

        Flickable {
            id: body
            objectName: "quickViewBody"
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top }
            clip: true
            contentHeight: bodyColumn.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: bodyColumn
                x: 16
                y: 16
                width: body.width - 32
                spacing: 0
                AppointmentQuickViewHints {
                    width: parent.width
                    quickView: root.quickView
                    heldMailAction: function() { if (root.viewModel) root.viewModel.openQuickViewHeldMail() }
                }
                Item { width: 1; height: (root.quickView.hints || []).length > 0 ? 16 : 0 }
                AppointmentQuickViewList {
                    width: parent.width
                    rows: root.quickView.rows || []
                    closeAction: function() { if (root.viewModel) root.viewModel.closeQuickView() }
                    openAction: function(details) { if (root.viewModel) root.viewModel.openQuickViewRow(details) }
                    statusAction: function(details) { if (root.viewModel) root.viewModel.changeQuickViewStatus(details) }
                }
            }
        }

        Flow {
            id: footer
            objectName: "quickViewFooter"
            // Centred while the buttons fit one line, wrapped below that.
            width: Math.min(parent.width - 32, openButton.width + statusButton.width + printButton.width + 16)
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
            spacing: 8
            ButtonPrimary {
                id: openButton
                objectName: "quickViewOpenButton"
                label: "Termin öffnen"
                icon: 0xE89E
                pressAction: function() { if (root.viewModel) root.viewModel.openQuickViewRow() }
            }
            ButtonSecondary {
                id: statusButton
                objectName: "quickViewStatusButton"
                label: "Status ändern"
                icon: 0xEF85
                pressAction: function() { if (root.viewModel) root.viewModel.changeQuickViewStatus() }
            }
            ButtonSecondary {
                id: printButton
                objectName: "quickViewPrintButton"
                label: root.printing ? "Druckt..." : "Termine drucken"
                icon: 0xE8AD
                pressAction: root.printing ? null : function() { if (root.viewModel) root.viewModel.printQuickView() }
            }
        }
    }

}
