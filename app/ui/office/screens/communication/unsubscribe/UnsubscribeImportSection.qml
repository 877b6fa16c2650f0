import QtQuick
import Halvex

// "Abbestellungen übernehmen": a mailing service's list of unsubscribed addresses. Without a file the
// result of the last run and "Datei wählen"; with one the column of the addresses (found, or chosen by
// hand), how many it holds, "Abbrechen" and "Abmelden"; a spinner while the column is sought or the
// patients are written.
Section {
    id: root
    objectName: "unsubscribeImportSection"
    property UnsubscribeImportModel model: UnsubscribeImportModel {}
    readonly property UnsubscribeImportModel m: model

    title: "Abbestellungen übernehmen"
    subtitle: "Liste aus einem anderen Newsletter-Dienst"
    icon: 0xE7F6
    padding: 16
    color: ThemeHelpers.primaryColor
    Component.onCompleted: if (model) model.attach(root)
    onModelChanged: if (model) model.attach(root)

    Column {
        width: parent.width
        spacing: 12
        TextBodySmall {
            width: parent.width
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: "CSV- oder Excel-Datei mit den E-Mail-Adressen, die den Newsletter abbestellt haben. Die Spalte mit den Adressen wird an der Überschrift erkannt. Alle Patienten dieser Praxis mit einer dieser Adressen bekommen danach keinen Newsletter mehr; Terminerinnerung, Geburtstagsgruß, Bewertungsanfrage und Folgerezept-Erinnerung bleiben unverändert."
        }
        Row {
            objectName: "unsubscribeSubmitting"
            visible: root.m !== null && root.m.submitting
            spacing: 12
            ProgressRing { width: 20; height: 20; color: ThemeHelpers.onPrimary }
            TextBodyMedium { text: "Patienten werden abgemeldet …"; color: ThemeHelpers.onPrimary }
        }
        Column {
            objectName: "unsubscribeNoTable"
            visible: root.m !== null && !root.m.submitting && !root.m.hasTable
            width: parent.width
            spacing: 8
            TextBodyMedium {
                objectName: "unsubscribeResult"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onPrimary
                text: root.m ? root.m.resultFirstLine : ""
            }
            TextBodySmall {
                objectName: "unsubscribeResultDetail"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onPrimary
                text: root.m ? root.m.resultSecondLine : ""
            }
            TextBodyMedium {
                objectName: "unsubscribeError"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                color: ThemeHelpers.error
                text: root.m && !root.m.hasTable ? root.m.errorText : ""
            }
            ButtonSecondary {
                objectName: "unsubscribePick"
                label: "Datei wählen"
                icon: 0xE2C6
                pressAction: () => root.m.choose()
            }
        }
        Column {
            objectName: "unsubscribeTable"
            visible: root.m !== null && !root.m.submitting && root.m.hasTable
            width: parent.width
            spacing: 8
            TextTitleSmall {
                objectName: "unsubscribeFileName"
                width: parent.width
                elide: Text.ElideMiddle
                color: ThemeHelpers.onPrimary
                text: root.m ? root.m.fileName : ""
            }
            Row {
                objectName: "unsubscribeDetecting"
                visible: root.m !== null && root.m.detecting
                spacing: 12
                ProgressRing { width: 20; height: 20; color: ThemeHelpers.onPrimary }
                TextBodyMedium { text: "Spalte wird erkannt …"; color: ThemeHelpers.onPrimary }
            }
            Column {
                visible: root.m !== null && !root.m.detecting
                width: parent.width
                spacing: 8
                FieldDropDown {
                    objectName: "unsubscribeColumn"
                    width: Math.min(parent.width, 420)
                    label: "Spalte mit den E-Mail-Adressen"
                    onDark: true
                    items: root.m ? root.m.columnLabels.map((_, i) => i) : []
                    itemLabel: i => i === null || i === undefined || !root.m ? "" : root.m.columnLabels[i]
                    value: root.m && root.m.column >= 0 ? root.m.column : null
                    changedAction: i => root.m.chooseColumn(i)
                }
                TextBodyMedium {
                    objectName: "unsubscribeCount"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    color: root.m && root.m.addressCount === 0 ? ThemeHelpers.error : ThemeHelpers.onPrimary
                    text: root.m ? root.m.countLine : ""
                }
                TextBodyMedium {
                    objectName: "unsubscribeTableError"
                    visible: text !== ""
                    width: parent.width
                    wrapMode: Text.WordWrap
                    color: ThemeHelpers.error
                    text: root.m && root.m.hasTable ? root.m.errorText : ""
                }
                Row {
                    spacing: 12
                    ButtonOutlined {
                        objectName: "unsubscribeCancel"
                        label: "Abbrechen"
                        pressAction: () => root.m.cancel()
                    }
                    ButtonSecondary {
                        objectName: "unsubscribeSubmit"
                        label: "Abmelden"
                        icon: 0xE0EB
                        disabledHint: root.m && root.m.addressCount > 0 ? "" : "In der gewählten Spalte steht keine E-Mail-Adresse."
                        pressAction: () => root.m.unsubscribe()
                    }
                }
            }
        }
    }
}
