import QtQuick
import Halvex

// The bank receipt page over the whole window, with the dialog layer for its dialogs.
Rectangle {
    color: ThemeHelpers.canvasColor
    BankTransactionDetailScreen {
        anchors.fill: parent
    }
    DialogLayer {}
}
