import QtQuick
import Halvex

// The application's terms of use, after a gap of 24.
Column {
    property color textColor: ThemeHelpers.onPrimaryContainer
    Item { width: 1; height: 24 }
    DocumentBlocks { width: parent.width; blocks: PracticeDocuments.termsOfUse(); textColor: parent.textColor }
}
