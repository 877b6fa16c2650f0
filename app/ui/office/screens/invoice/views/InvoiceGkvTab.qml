import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The body of the invoice area's tab "GKV-Abrechnung": the practice's IK hint, the billable statutory
// prescriptions by insurer with their create buttons, and the billing runs with their actions.
Item {
    id: root
    objectName: "invoiceGkvTab"
    // Called after a run was created or its status changed (the invoice area's GKV counters).
    property var runsChangedCallback: null
    property bool autoLoad: true
    readonly property alias model: tabModel

    InvoiceGkvTabModel { id: tabModel }
    Connections {
        target: tabModel
        function onRunsEdited() { root.notifyRunsChanged() }
    }
    Component.onCompleted: {
        tabModel.attach(root)
        if (autoLoad) tabModel.reload()
    }

    function notifyRunsChanged() { if (typeof runsChangedCallback === "function") runsChangedCallback() }
    // The master-data import, for a group whose insurer matched no imported one; back from it the
    // tab loads anew.
    function openImport() { Navigation.pushRoute(root, "GkvStammdatenImportRoute", () => tabModel.reload()) }

    GkvImportAccess { id: importAccess }

    ProgressRing {
        objectName: "gkvLoading"
        visible: tabModel.loading
        anchors.centerIn: parent
        width: 40
        height: 40
    }

    Flickable {
        id: flick
        visible: !tabModel.loading
        anchors.fill: parent
        contentHeight: body.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            Section {
                objectName: "gkvIkHint"
                visible: tabModel.ikMissing
                width: parent.width
                darkSurface: false
                title: "Institutionskennzeichen fehlt"
                subtitle: "Wird für die Abrechnung benötigt"
                icon: 0xE88E
                padding: 16
                trailing: Component {
                    StatusPill {
                        objectName: "gkvIkPill"
                        label: "IK fehlt"
                        color: "#C34A36"
                        tooltip: "Ohne Institutionskennzeichen ist die Exportdatei für das Rechenzentrum nicht verwertbar."
                    }
                }
                TextBodyMedium {
                    width: parent.width
                    color: ThemeHelpers.onPrimaryContainer
                    text: "Hinterlege das IK der Praxis im Praxis-Screen unter Rechnungsdaten. Die Exportdatei ist ohne IK für das Rechenzentrum nicht verwertbar."
                }
            }

            Section {
                objectName: "gkvEmptyHint"
                visible: tabModel.groups.length === 0
                width: parent.width
                title: "Keine abrechnungsbereiten Rezepte"
                subtitle: "Alle GKV-Rezepte sind abgerechnet oder noch in Behandlung"
                icon: 0xE873
                padding: 16
                TextBodyMedium {
                    width: parent.width
                    color: ThemeHelpers.onPrimary
                    text: "Sobald alle Termine eines GKV-Rezepts stattgefunden haben, erscheint es hier zur Abrechnung."
                }
            }

            Repeater {
                model: tabModel.groups
                delegate: Section {
                    id: group
                    objectName: "gkvGroup"
                    required property var modelData
                    required property int index
                    readonly property bool highlighted: modelData.readyCount > 0
                    readonly property color rowText: highlighted ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
                    width: body.width
                    darkSurface: !highlighted
                    title: modelData.title
                    subtitle: modelData.subtitle
                    icon: 0xE84F
                    padding: 8
                    trailing: highlighted ? createButton : modelData.insurerUnknown && importAccess.allowed ? importButton : null
                    Component {
                        id: createButton
                        ButtonPrimary {
                            objectName: "gkvCreateRun"
                            label: group.modelData.buttonLabel
                            compact: true
                            pressAction: tabModel.busy ? null : () => tabModel.createRunForGroup(group.index)
                        }
                    }
                    Component {
                        id: importButton
                        ButtonOutlined {
                            objectName: "gkvImportMasterData"
                            label: "GKV-Stammdaten importieren"
                            icon: 0xF09B
                            compact: true
                            pressAction: () => root.openImport()
                        }
                    }
                    Column {
                        width: parent.width
                        TableHeader {
                            width: parent.width
                            onPrimaryContainer: group.highlighted
                            columns: [{ title: "Patient", weight: 2 }, { title: "Rezept vom", weight: 1 },
                                      { title: "Behandlungen", weight: 1 }, { title: "Zuzahlung", weight: 1 },
                                      { title: "Betrag", weight: 1 }, { title: "Status", weight: 1.4 }]
                        }
                        Repeater {
                            model: group.modelData.rows
                            delegate: Column {
                                id: line
                                required property var modelData
                                required property int index
                                width: parent.width
                                TableRowDivider { visible: line.index > 0; width: parent.width }
                                TableBodyRow {
                                    objectName: "gkvPrescriptionRow"
                                    width: parent.width
                                    textColor: group.rowText
                                    cells: [{ text: line.modelData.patient, weight: 2 }, { text: line.modelData.date, weight: 1 },
                                            { text: line.modelData.treatments, weight: 1 }, { text: line.modelData.coPayment, weight: 1 },
                                            { text: line.modelData.amount, weight: 1 }, { weight: 1.4, child: pill }]
                                    Component {
                                        id: pill
                                        StatusPill {
                                            objectName: "gkvStatusPill"
                                            label: line.modelData.statusLabel
                                            color: line.modelData.statusColor
                                            tooltip: line.modelData.statusTooltip
                                            // A missing position number opens the treatment, for those who may edit it.
                                            MouseArea {
                                                objectName: "gkvOpenTreatment"
                                                anchors.fill: parent
                                                visible: line.modelData.unnumberedTreatmentId > 0 && importAccess.allowed
                                                cursorShape: Qt.PointingHandCursor
                                                onClicked: tabModel.openUnnumberedTreatment(group.index, line.index)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        Item { width: 1; height: 8 }
                    }
                }
            }

            Section {
                id: runsSection
                objectName: "gkvRuns"
                width: parent.width
                title: "Abrechnungsläufe"
                subtitle: tabModel.runsSubtitle
                icon: 0xE8B0
                padding: 8
                trailing: Component {
                    ButtonIcon {
                        objectName: "gkvReload"
                        icon: 0xE5D5
                        color: ThemeHelpers.onPrimary
                        pressAction: tabModel.loading ? null : () => tabModel.reload()
                    }
                }
                Column {
                    width: parent.width
                    TextBodyMedium {
                        visible: tabModel.runs.length === 0
                        x: 8
                        width: parent.width - 16
                        color: ThemeHelpers.onPrimary
                        text: "Erstellte Sammelabrechnungen erscheinen hier mit Status und Exportdatei."
                    }
                    TableHeader {
                        visible: tabModel.runs.length > 0
                        width: parent.width
                        columns: [{ title: "Lauf", weight: 1 }, { title: "Datum", weight: 1 }, { title: "Kostenträger", weight: 2 },
                                  { title: "Rezepte", weight: 1 }, { title: "Kassenanteil", weight: 1 }, { title: "Status", weight: 1 },
                                  { title: "", width: 132 }]
                    }
                    Repeater {
                        model: tabModel.runs
                        delegate: Column {
                            id: runLine
                            required property var modelData
                            required property int index
                            width: parent.width
                            TableRowDivider { visible: runLine.index > 0; width: parent.width }
                            TableBodyRow {
                                objectName: "gkvRunRow"
                                width: parent.width
                                textColor: ThemeHelpers.onPrimary
                                cells: [{ text: runLine.modelData.number, weight: 1 }, { text: runLine.modelData.date, weight: 1 },
                                        { text: runLine.modelData.insurer, weight: 2 }, { text: runLine.modelData.count, weight: 1 },
                                        { text: runLine.modelData.claimed, weight: 1 }, { weight: 1, child: runPill },
                                        { width: 132, child: actions }]
                                Component {
                                    id: runPill
                                    StatusPill {
                                        objectName: "gkvRunStatus"
                                        label: runLine.modelData.statusLabel
                                        color: runLine.modelData.statusColor
                                    }
                                }
                                Component {
                                    id: actions
                                    Row {
                                        spacing: 4
                                        TooltipDefault {
                                            message: "Exportdatei speichern"
                                            ButtonIcon {
                                                objectName: "gkvDownloadRun"
                                                icon: 0xF090
                                                color: ThemeHelpers.onPrimary
                                                pressAction: () => tabModel.downloadRunAt(runLine.index)
                                            }
                                        }
                                        TooltipDefault {
                                            visible: runLine.modelData.canSubmit
                                            message: "Als eingereicht markieren"
                                            ButtonIcon {
                                                objectName: "gkvSubmitRun"
                                                icon: 0xE163
                                                color: ThemeHelpers.onPrimary
                                                pressAction: () => tabModel.setRunStatusAt(runLine.index, "submitted")
                                            }
                                        }
                                        TooltipDefault {
                                            visible: runLine.modelData.canSettle
                                            message: "Als bezahlt markieren"
                                            ButtonIcon {
                                                objectName: "gkvPaidRun"
                                                icon: 0xEA15
                                                color: ThemeHelpers.onPrimary
                                                pressAction: () => tabModel.setRunStatusAt(runLine.index, "paid")
                                            }
                                        }
                                        TooltipDefault {
                                            visible: runLine.modelData.canSettle
                                            message: "Absetzung durch die Kasse"
                                            ButtonIcon {
                                                objectName: "gkvRejectRun"
                                                icon: 0xE14B
                                                color: ThemeHelpers.onPrimary
                                                pressAction: () => tabModel.setRunStatusAt(runLine.index, "rejected")
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Item { width: 1; height: 8 }
                }
            }
        }
    }
}
