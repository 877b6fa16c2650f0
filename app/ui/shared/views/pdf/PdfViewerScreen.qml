import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The full-page viewer of a stored PDF: every page on white, at most 900 wide, on the secondary colour,
// with "Herunterladen" and "Drucken" (and "Umbenennen", "Löschen" when the caller offers them).
DetailScreen {
    id: screen
    objectName: "pdfViewerScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property PdfViewerViewModel viewModel: PdfViewerViewModel {}

    Component.onCompleted: if (router) viewModel.openRoute(router, entryId)
    Connections {
        target: screen.viewModel
        function onCloseRequested() { screen.popOnce() }
    }

    title: viewModel.title
    breadcrumbId: "pdf_viewer_" + viewModel.imageUrl
    backgroundColor: ThemeHelpers.secondaryColor
    showBackgroundImage: false
    rawBody: true

    primaryActionLabel: "Drucken"
    primaryActionIcon: Icons.Print
    primaryAction: () => screen.viewModel.print(screen)
    action4Label: "Herunterladen"
    action4Icon: Icons.Download
    action4: () => screen.viewModel.download()
    action2Label: viewModel.canRename ? "Umbenennen" : ""
    action2Icon: viewModel.canRename ? Icons.Edit : 0
    action2: viewModel.canRename ? () => screen.viewModel.rename() : null
    action1Label: viewModel.canDelete ? "Löschen" : ""
    action1Icon: viewModel.canDelete ? Icons.Delete : 0
    action1: viewModel.canDelete ? () => screen.viewModel.remove() : null

    body: Component {
        Item {
            id: preview
            objectName: "pdfPreview"
            width: parent ? parent.width : 0
            readonly property real pageWidth: Math.max(0, Math.min(900, width - 32))
            height: screen.viewModel.pageCount > 0 ? pages.height + 114 + 80
                                                    : Math.max(400, screen.height)

            Column {
                id: pages
                y: 114
                width: preview.pageWidth
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                Repeater {
                    model: screen.viewModel.pageCount
                    delegate: Rectangle {
                        id: page
                        required property int index
                        objectName: "pdfPage"
                        width: pages.width
                        height: Math.round(width * screen.viewModel.pageAspect(index))
                        color: "white"
                        PdfImageItem {
                            anchors.fill: parent
                            image: screen.viewModel.pageImage(page.index, Math.round(page.width * Screen.devicePixelRatio))
                        }
                    }
                }
            }

            BusyIndicator {
                objectName: "pdfLoading"
                anchors.centerIn: parent
                running: screen.viewModel.loading
                visible: running
            }

            Column {
                objectName: "pdfError"
                visible: screen.viewModel.errorText !== "" && !screen.viewModel.loading
                anchors.centerIn: parent
                width: Math.min(parent.width - 64, 480)
                spacing: 12
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    codePoint: Icons.Error
                    size: 40
                    color: ThemeHelpers.onSecondary
                }
                ThemedText {
                    objectName: "pdfErrorText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: ThemeHelpers.bodyLarge
                    color: ThemeHelpers.onSecondary
                    text: screen.viewModel.errorText
                }
            }
        }
    }
}
