import QtQuick
import Halvex

// The GKV master data pasted as CSV: insurers and position prices, each imported on its own.
DetailScreen {
    id: screen
    objectName: "gkvStammdatenImportScreen"
    title: "GKV-Stammdaten importieren"
    breadcrumbId: "gkv-stammdaten-import"
    breadcrumbLabel: "GKV-Stammdaten importieren"
    readonly property alias model: importModel

    GkvStammdatenImportModel { id: importModel }
    TextController { id: insurersText }
    TextController { id: tariffsText }
    Component.onCompleted: importModel.attach(screen)

    body: Component {
        Item {
            width: parent ? parent.width : 0
            implicitHeight: content.height + 32
            Column {
                id: content
                y: 16
                width: Math.min(820, parent.width - 32)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16

                Section {
                    width: parent.width
                    padding: 16
                    Column {
                        width: parent.width
                        spacing: 6
                        TextTitleMedium {
                            width: parent.width
                            color: ThemeHelpers.onPrimary
                            text: "Stammdaten vom Rechenzentrum"
                        }
                        TextBodySmall {
                            width: parent.width
                            color: ThemeHelpers.onPrimary
                            text: "Kostenträger und Positionspreise werden vom Abrechnungszentrum bzw. Datenlieferanten bereitgestellt und hier importiert. Trennzeichen: Komma oder Semikolon. Bestehende Einträge werden ersetzt."
                        }
                    }
                }

                GkvImportSection {
                    objectName: "gkvInsurersImport"
                    width: parent.width
                    title: "Kostenträger"
                    subtitle: "CSV mit Kopfzeile: ik,name,data_acceptance_point_ik,vknr,payer_group"
                    controller: insurersText
                    busy: importModel.busy
                    resultText: importModel.insurersResult
                    onImportRequested: importModel.importInsurers(insurersText.text)
                }
                GkvImportSection {
                    objectName: "gkvTariffsImport"
                    width: parent.width
                    title: "Heilmittel-Positionspreise"
                    subtitle: "CSV mit Kopfzeile: position_number,description,price_cents,insurer_ik,region,co_payment_applicable"
                    controller: tariffsText
                    busy: importModel.busy
                    resultText: importModel.tariffsResult
                    onImportRequested: importModel.importTariffs(tariffsText.text)
                }
                TextBodyMedium {
                    objectName: "gkvImportError"
                    visible: importModel.errorText !== ""
                    width: parent.width
                    color: ThemeHelpers.error
                    text: "Import fehlgeschlagen:\n" + importModel.errorText
                }
            }
        }
    }
}
