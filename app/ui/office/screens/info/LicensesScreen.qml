import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The licence notices of the libraries in the program, one row per package; a row opens its page.
DetailScreen {
    id: screen
    objectName: "licensesScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property LicensesModel model: LicensesModel {}
    title: "Lizenzen"
    breadcrumbId: "licenses"

    Component.onCompleted: model.load()

    body: Component {
        Section {
            id: card
            darkSurface: false
            padding: 8
            Column {
                id: list
                objectName: "licensesList"
                width: parent.width
                readonly property bool hasRows: screen.model.loaded && screen.model.packages.length > 0

                ProgressRing {
                    objectName: "licensesProgress"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: screen.model.loading
                }
                TextBodyLarge {
                    objectName: "licensesEmpty"
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 16
                    bottomPadding: 16
                    visible: screen.model.loaded && screen.model.packages.length === 0
                    text: "Keine Lizenzen gefunden"
                    color: card.foreground
                }
                Item {
                    objectName: "licensesHeader"
                    visible: list.hasRows && !screen.portrait
                    width: parent.width
                    height: visible ? 40 : 0
                    TextTitleSmall {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Paketname"
                        color: card.foreground
                    }
                }
                Repeater {
                    id: rows
                    model: list.hasRows ? screen.model.packages : []
                    delegate: Item {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "licenseRow_" + modelData.name
                        width: list.width
                        height: Math.max(48, nameText.implicitHeight + 24)
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: hover.hovered ? ThemeHelpers.withAlpha(card.foreground, 0.06) : "transparent"
                        }
                        Row {
                            anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                            TextBodyMedium {
                                id: nameText
                                width: parent.width / 2
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.name
                                fontWeight: 600
                                color: card.foreground
                            }
                            TextBodyMedium {
                                width: parent.width / 2
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.firstLine
                                maxLines: 1
                                color: card.foreground
                            }
                        }
                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: ThemeHelpers.outlineVariant
                            visible: row.index < rows.count - 1
                        }
                        TapHandler { onTapped: screen.model.openPackage(screen, row.index) }
                        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                    }
                }
            }
        }
    }
}
