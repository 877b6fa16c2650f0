import QtQuick
import Halvex

// A practice document as a white sheet: title, the document's blocks, the appendix (when it has
// blocks) and the signature footer. text: the resolved document text in the block syntax.
Rectangle {
    id: root
    property string kind: "einwilligung"
    property string text: ""
    property var appendixBlocks: PracticeDocuments.appendixBlocks(kind)
    property string place: ""
    property date date: new Date(SelectionRules.nowMs())
    property string signature: ""
    property bool formal: true

    readonly property color ink: "black"
    color: "white"
    radius: 16
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        TextTitleLarge { objectName: "paperTitle"; width: parent.width; text: PracticeDocuments.title(root.kind); color: root.ink }
        Item { width: 1; height: 16 }
        DocumentBlocks { width: parent.width; blocks: PracticeDocuments.blocks(root.text) }
        Column {
            objectName: "appendix"
            visible: root.appendixBlocks.length > 0
            width: parent.width
            Item { width: 1; height: 24 }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.26) }
            Item { width: 1; height: 16 }
            TextTitleMedium { objectName: "appendixTitle"; width: parent.width; text: PracticeDocuments.appendixTitle(root.kind); color: root.ink }
            Item { width: 1; height: 16 }
            DocumentBlocks { width: parent.width; blocks: root.appendixBlocks }
        }
        Item { width: 1; height: 24 }
        SignedDocumentFooter {
            objectName: "footer"
            width: parent.width
            place: root.place
            date: root.date
            signature: root.signature
            formal: root.formal
        }
    }
}
