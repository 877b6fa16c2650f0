import QtQuick
import Halvex

// "Footer bearbeiten": write the footer's HTML by hand, or describe it and let the AI write it.
DialogAlertContent {
    id: root
    objectName: "footerEditChoiceDialog"
    property CommunicationViewModel viewModel: null

    title: "Footer bearbeiten"
    cancelLabel: "Abbrechen"
    firstExtraLabel: "HTML einfügen"
    firstExtraIcon: 0xE86F
    firstExtraAction: () => { if (root.viewModel) root.viewModel.startEditingFooterHtml() }
    confirmLabel: "Mit KI beschreiben"
    confirmIcon: 0xE65F
    // After this dialog has closed, and only while the screen is still there.
    confirmAction: () => {
        const vm = root.viewModel
        Qt.callLater(() => { if (vm && !vm.disposed) DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/communication/views/FooterAiDialog.qml", { viewModel: vm }) })
    }
    content: TextBodyMedium {
        width: root.contentWidth
        color: ThemeHelpers.onPrimary
        text: "Möchtest du den Footer per KI aus einer kurzen Beschreibung erzeugen lassen oder das HTML direkt einfügen?"
    }
}
