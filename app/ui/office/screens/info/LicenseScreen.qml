import QtQuick
import Halvex

// The licence texts of one package, one block per entry; headings large, every other paragraph flush
// left.
DetailScreen {
    id: screen
    objectName: "licenseScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property LicensesModel model: LicensesModel {}
    // The package's name; from the route's record when opened by the router.
    property string packageName: model.packageNameFor(router, entryId)
    readonly property var blocks: model.licensesOf(packageName)
    title: "Lizenz"
    breadcrumbId: "license_" + packageName

    body: Component {
        Section {
            id: card
            darkSurface: false
            padding: 16
            // Lines of a readable length on wide windows.
            Column {
                id: column
                width: Math.min(parent.width, 760)
                x: (parent.width - width) / 2
                spacing: 24
                Repeater {
                    model: screen.blocks
                    delegate: Column {
                        id: block
                        required property var modelData
                        objectName: "licenseBlock"
                        width: column.width
                        Repeater {
                            model: block.modelData
                            delegate: ThemedText {
                                required property var modelData
                                readonly property bool heading: modelData.indent === -1
                                objectName: heading ? "licenseHeading" : "licenseParagraph"
                                width: column.width
                                textStyle: heading ? ThemeHelpers.titleLarge : ThemeHelpers.bodyMedium
                                text: modelData.text
                                bottomPadding: heading ? 16 : 8
                                color: card.foreground
                            }
                        }
                    }
                }
            }
        }
    }
}
