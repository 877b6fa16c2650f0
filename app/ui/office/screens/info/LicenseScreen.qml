import QtQuick
import Halvex

// The licence texts of one package, one block per entry; headings large, every other paragraph flush
// left.
InfoScreenFrame {
    id: screen
    objectName: "licenseScreen"
    title: "Lizenz"
    property LicensesModel model: LicensesModel {}
    // The package's name; from the route's record when opened by the router.
    property string packageName: model.packageNameFor(router, entryId)
    readonly property var blocks: model.licensesOf(packageName)

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        Column {
            id: column
            width: parent.width
            spacing: 24
            Repeater {
                model: screen.blocks
                delegate: Column {
                    required property var modelData
                    objectName: "licenseBlock"
                    width: column.width
                    Repeater {
                        model: parent.modelData
                        delegate: Loader {
                            required property var modelData
                            width: column.width
                            sourceComponent: modelData.indent === -1 ? heading : paragraph
                            property string text: modelData.text
                        }
                    }
                }
            }
        }
    }
    Component {
        id: heading
        TextTitleLarge {
            objectName: "licenseHeading"
            text: parent ? parent.text : ""
            bottomPadding: 16
            color: ThemeHelpers.onPrimaryContainer
        }
    }
    Component {
        id: paragraph
        TextBodyMedium {
            objectName: "licenseParagraph"
            text: parent ? parent.text : ""
            bottomPadding: 8
            color: ThemeHelpers.onPrimaryContainer
        }
    }
}
