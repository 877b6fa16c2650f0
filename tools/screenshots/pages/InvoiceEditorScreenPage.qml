import QtQuick
import Halvex

// The invoice editor screen over a sample draft; `action` names what the picture shows beyond the
// sheets ("inline": the inline row with its options, "dialog", "dialogErrors", "zero", "close",
// "address", "discard"), `scrollTo` the sheet scrolled to the top.
Rectangle {
    id: shotPage
    color: ThemeHelpers.canvasColor
    property InvoiceEditorViewModel viewModel: null
    readonly property Item screen: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        active: shotPage.viewModel !== null
        sourceComponent: InvoiceEditorScreen { model: shotPage.viewModel }
    }
    DialogLayer {}
}
