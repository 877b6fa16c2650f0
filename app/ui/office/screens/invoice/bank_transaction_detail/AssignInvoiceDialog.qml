import QtQuick
import QtQuick.Layouts
import Halvex

// The dialog that assigns a bank receipt to an invoice: a search field over the caller's search
// controller, 16 px below it the caller's table, rebuilt whenever the caller's view model notifies
// (its `changed` or `stateChanged` signal), scrolling within 70 % of the window height. The only
// button, "Schließen", closes it; the table's rows do the work. The search takes the keyboard focus;
// a caller that keeps the dialog open after a row's work says why through `notice`.
// Opened with DialogHost.showDialog(AssignInvoiceDialog.url, {title, viewModel, searchController, table, notice}).
DialogAlertContent {
    id: root
    objectName: "assignInvoiceDialog"

    // Anything with a `changed` or `stateChanged` signal.
    property QtObject viewModel: null
    property TextController searchController: null
    property Component table: null
    // function() → the text above the search (re-read on every notify); empty or unset: none.
    property var notice: null
    readonly property string noticeText: revision >= 0 && typeof notice === "function" ? (notice() || "") : ""
    // The table built last.
    property Item tableItem: null
    readonly property real maxContentHeight: 0.7 * windowHeight
    // Counts the notifies: each builds the table anew.
    property int revision: 0

    // Wider than a question: the table needs its four columns.
    card.width: Math.max(0, Math.min(720, windowWidth - 48))
    showConfirm: false
    cancelLabel: "Schließen"
    cancelIcon: 0

    Connections {
        target: root.viewModel
        ignoreUnknownSignals: true
        function onChanged() { root.revision += 1 }
        function onStateChanged() { root.revision += 1 }
    }

    content: Component {
        ColumnLayout {
            spacing: 16
            TextBodyMedium {
                objectName: "assignInvoiceNotice"
                visible: text !== ""
                text: root.noticeText
                color: ThemeHelpers.onPrimary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            FieldOutlinedSearch {
                id: search
                objectName: "assignInvoiceSearch"
                controller: root.searchController
                autofocus: true
                Layout.fillWidth: true
            }
            Flickable {
                id: tableScroll
                objectName: "assignInvoiceScroll"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, Math.max(0, root.maxContentHeight - search.height - 16))
                contentHeight: tableColumn.implicitHeight
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: tableColumn
                    width: tableScroll.width
                    Repeater {
                        model: [root.revision]
                        delegate: Loader {
                            width: tableColumn.width
                            sourceComponent: root.table
                            onLoaded: root.tableItem = item
                        }
                    }
                }
            }
        }
    }
}
