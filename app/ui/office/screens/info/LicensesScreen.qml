import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The licence notices of the libraries in the program, one row per package; a row opens its page.
InfoScreenFrame {
    id: screen
    objectName: "licensesScreen"
    title: "Lizenzen"
    property LicensesModel model: LicensesModel {}

    Component.onCompleted: model.load()

    BusyIndicator {
        objectName: "licensesProgress"
        anchors.centerIn: parent
        visible: screen.model.loading
        running: visible
    }
    TextBodyLarge {
        objectName: "licensesEmpty"
        anchors.centerIn: parent
        visible: screen.model.loaded && screen.model.packages.length === 0
        text: "Keine Lizenzen gefunden"
        color: ThemeHelpers.onPrimaryContainer
    }
    ListView {
        id: list
        objectName: "licensesList"
        anchors.fill: parent
        visible: screen.model.loaded && screen.model.packages.length > 0
        clip: true
        model: screen.model.packages
        header: screen.portrait ? null : tableHeader
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "licenseRow_" + modelData.name
            width: list.width
            height: Math.max(48, nameText.implicitHeight + 24)
            Row {
                anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                TextBodyMedium {
                    id: nameText
                    width: parent.width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    fontWeight: 600
                    color: ThemeHelpers.onPrimaryContainer
                }
                TextBodyMedium {
                    width: parent.width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.firstLine
                    maxLines: 1
                    color: ThemeHelpers.onPrimaryContainer
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: ThemeHelpers.outlineVariant
                visible: row.index < list.count - 1
            }
            TapHandler { onTapped: screen.model.openPackage(screen, row.index) }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
    Component {
        id: tableHeader
        Item {
            objectName: "licensesHeader"
            width: list.width
            height: 40
            TextTitleSmall {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "Paketname"
                color: ThemeHelpers.onPrimaryContainer
            }
        }
    }
}
