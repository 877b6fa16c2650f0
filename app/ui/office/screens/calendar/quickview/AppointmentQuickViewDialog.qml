import QtQuick
import QtQuick.Layouts
import Halvex

// The quick view of the portrait layout: the prescription's appointments in a dialog, following the
// prescription while it is shown. "Termin öffnen" opens the quick view's appointment; a row opens its own.
DialogAlertContent {
    id: root
    objectName: "quickViewDialog"
    // The content follower ({content}) and the quick view's appointment (an AppointmentWithDetails).
    property QtObject follower: null
    property var appointment: null
    property var openAction: null
    property var statusAction: null
    readonly property var quickView: follower ? follower.content : ({})

    title: "Termine des Rezepts"
    confirmLabel: "Termin öffnen"
    confirmIcon: 0xE89E
    cancelLabel: "Schließen"
    closeOnAction: false
    confirmAction: function() {
        if (typeof root.openAction === "function") root.openAction(root.appointment)
        root.close()
    }
    cancelAction: function() { root.close() }

    content: ColumnLayout {
        spacing: 0
        TextBodyLarge {
            objectName: "quickViewDialogName"
            text: root.quickView.title || ""
            fontWeight: 700
            color: ThemeHelpers.onPrimary
            Layout.fillWidth: true
        }
        TextBodyMedium {
            objectName: "quickViewDialogSummary"
            text: root.quickView.summary || ""
            color: ThemeHelpers.onPrimary
            Layout.fillWidth: true
            Layout.bottomMargin: 8
        }
        AppointmentQuickViewList {
            Layout.fillWidth: true
            rows: root.quickView.rows || []
            closeAction: function() { root.close() }
            openAction: root.openAction
            statusAction: root.statusAction
        }
    }
}
