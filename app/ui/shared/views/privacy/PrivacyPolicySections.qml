import QtQuick
import Halvex

// The application's privacy policy, after a gap of 24.
Column {
    property color textColor: ThemeHelpers.onPrimaryContainer
    Item { width: 1; height: 24 }
    DocumentBlocks { width: parent.width; blocks: PracticeDocuments.privacyPolicy(); textColor: parent.textColor }
}
