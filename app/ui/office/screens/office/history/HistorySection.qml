import QtQuick
import Halvex

// The change history, practice-wide (a card on the practice screen) or of one record (embedded in its
// dialog): one line per visible entry, newest first, 50 entries a page.
Item {
    id: root
    objectName: "historySection"
    property string tableName: ""
    property var recordId: 0
    property bool embedded: false
    property HistoryViewModel viewModel: HistoryViewModel {
        tableName: root.tableName
        recordId: root.recordId || 0
    }
    property int revision: 0

    Connections {
        target: root.viewModel
        function onChanged() { root.revision++ }
    }
    Component.onCompleted: if (viewModel) viewModel.start(root)
    Component.onDestruction: if (viewModel) viewModel.dispose()

    readonly property bool loading: revision >= 0 && !!viewModel && viewModel.loading
    readonly property string error: revision >= 0 && viewModel ? viewModel.error : ""
    readonly property var rows: revision >= 0 && viewModel ? viewModel.rows : []

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: frame.height + (root.embedded ? 0 : 32)
        clip: true

        Section {
            id: frame
            x: root.embedded ? 0 : 16
            y: root.embedded ? 0 : 16
            width: scroller.width - (root.embedded ? 0 : 32)
            height: body.implicitHeight + 32
            blurred: !root.embedded
            showBorder: !root.embedded
            padding: 16

            Column {
                id: body
                width: frame.width - 32
                spacing: 0

                Item {
                    objectName: "historyLoading"
                    visible: root.loading
                    width: parent.width
                    height: 96
                    ProgressRing { anchors.centerIn: parent; width: 32; height: 32; color: ThemeHelpers.onPrimary }
                }
                Column {
                    objectName: "historyError"
                    visible: !root.loading && root.error !== ""
                    width: parent.width
                    spacing: 16
                    TextBodyMedium { text: root.error; color: ThemeHelpers.onPrimary }
                    ButtonOutlined {
                        objectName: "historyRetry"
                        label: "Erneut versuchen"
                        icon: 0xE5D5
                        pressAction: () => root.viewModel.retry()
                    }
                }
                TextEmptyList {
                    objectName: "historyEmpty"
                    visible: !root.loading && root.error === "" && root.viewModel.showEmpty
                    width: parent.width
                    icon: 0xE929
                    message: "Noch keine Änderungen vorhanden."
                    color: ThemeHelpers.onPrimary
                }
                Repeater {
                    model: !root.loading && root.error === "" ? root.rows : []
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        objectName: "historyEntry_" + index
                        width: body.width
                        Item {
                            width: parent.width
                            height: line.implicitHeight + 16
                            Rectangle {
                                anchors.fill: parent
                                radius: 16
                                color: ThemeHelpers.onPrimary
                                opacity: tap.pressed ? 0.12 : (tap.containsMouse ? 0.06 : 0)
                            }
                            MouseArea {
                                id: tap
                                objectName: "historyEntryTap"
                                anchors.fill: parent
                                enabled: entry.modelData.opens
                                hoverEnabled: enabled
                                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: root.viewModel.open(entry.modelData.index)
                            }
                            Row {
                                id: line
                                y: 8
                                width: parent.width
                                spacing: 16
                                Column {
                                    width: parent.width - time.width - 16
                                    spacing: 2
                                    TextBodyMedium {
                                        objectName: "historySentence"
                                        width: parent.width
                                        wrapMode: Text.WordWrap
                                        text: entry.modelData.sentence
                                        color: ThemeHelpers.onPrimary
                                    }
                                    Repeater {
                                        model: entry.modelData.lines
                                        delegate: Row {
                                            required property var modelData
                                            spacing: 8
                                            SupabaseImage {
                                                visible: modelData.imageUrl !== ""
                                                width: 40; height: 40
                                                radius: 8
                                                url: modelData.imageUrl
                                                errorView: Component {
                                                    Item { Icon { anchors.centerIn: parent; size: 20; codePoint: 0xE3AD; color: ThemeHelpers.onPrimary } }
                                                }
                                            }
                                            TextBodySmall {
                                                objectName: "historyChangeLine"
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: modelData.text
                                                color: ThemeHelpers.onPrimary
                                                wrapMode: Text.WordWrap
                                            }
                                        }
                                    }
                                }
                                TextBodySmall { id: time; text: entry.modelData.time; color: ThemeHelpers.onPrimary }
                            }
                        }
                        TableRowDivider { visible: entry.index < root.rows.length - 1 }
                    }
                }
                Item {
                    visible: !root.loading && root.error === "" && root.viewModel.showPageBar
                    width: parent.width
                    height: 16
                }
                Item {
                    objectName: "historyPageBar"
                    visible: !root.loading && root.error === "" && root.viewModel.showPageBar
                    width: parent.width
                    height: Math.max(back.height, next.height)
                    ButtonOutlined {
                        id: back
                        objectName: "historyBack"
                        visible: root.viewModel.page > 0
                        label: "Zurück"
                        icon: Icons.ChevronLeft
                        pressAction: () => root.viewModel.previousPage()
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 16
                        TextBodySmall {
                            objectName: "historyPageNumber"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Seite " + (root.viewModel.page + 1)
                            color: ThemeHelpers.onPrimary
                        }
                        ButtonSecondary {
                            id: next
                            objectName: "historyNext"
                            label: "Nächste Seite"
                            icon: Icons.ChevronRight
                            pressAction: root.viewModel.hasNextPage ? (() => root.viewModel.nextPage()) : null
                        }
                    }
                }
            }
        }
    }
}
