import QtQuick
import Halvex

// A table card of the messages screen: the header floats over the list, which scrolls inside the card;
// a progress ring while loading, the empty message without rows (the header then only when asked).
// Rows are the view model's maps; `cellsOf(row)` gives a row's cells in the columns' order.
Item {
    id: root
    objectName: listName + "Card"
    property var columns: []
    property var rows: []
    property var cellsOf: row => []
    // function(row) or null: what a tap on a row does (null: the row does not react).
    property var tapActionOf: row => null
    property bool loading: false
    property bool headerWithoutRows: false
    property string emptyMessage: ""
    property int emptyIcon: Icons.Mail
    property string listName: "communicationList"
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property alias section: section

    ShrinkableTableSection {
        id: section
        anchors.fill: parent
        sidePadding: 0
        screenWidth: root.screenWidth
        table: Component {
            Item {
                readonly property bool hasRows: !root.loading && root.rows.length > 0
                implicitHeight: hasRows ? 66 + list.contentHeight + 16 : 66 + 120
                ListView {
                    id: list
                    objectName: root.listName
                    anchors.fill: parent
                    visible: parent.hasRows
                    clip: true
                    topMargin: 66
                    bottomMargin: 8
                    model: root.rows
                    delegate: Column {
                        id: rowItem
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        TableBodyRow {
                            objectName: root.listName + "Row"
                            width: parent.width
                            screenWidth: root.screenWidth
                            textColor: ThemeHelpers.onPrimary
                            cells: root.cellsOf(rowItem.modelData)
                            tapAction: root.tapActionOf(rowItem.modelData)
                        }
                        TableRowDivider { visible: rowItem.index < root.rows.length - 1 }
                    }
                }
                ProgressRing {
                    objectName: root.listName + "Progress"
                    visible: root.loading
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 66 + 40
                }
                TextEmptyList {
                    objectName: root.listName + "Empty"
                    visible: !root.loading && root.rows.length === 0
                    y: (root.headerWithoutRows ? 66 : 16) + 24
                    width: parent.width
                    message: root.emptyMessage
                    color: ThemeHelpers.onPrimary
                    icon: root.emptyIcon
                }
                TableHeader {
                    objectName: root.listName + "Header"
                    visible: root.headerWithoutRows || parent.hasRows
                    width: parent.width
                    screenWidth: root.screenWidth
                    columns: root.columns
                }
            }
        }
    }
}
