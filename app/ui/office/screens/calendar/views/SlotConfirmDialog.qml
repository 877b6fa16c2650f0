import QtQuick
import Halvex

// A question about a slot with a cancel and a confirm button: the confirm button closes the dialog
// with true, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "slotConfirmDialog"
    property string message: ""
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() { DialogHost.closeDialogOf(root, true, true) }
    cancelAction: function() { root.close() }

    content: Component {
        TextBodyMedium {
            objectName: "slotConfirmMessage"
            text: root.message
            color: ThemeHelpers.onPrimary
            wrapMode: Text.Wrap
        }
    }
}
