import QtQuick
import Halvex

// "Admin-Bereich" of the therapist page (administrators only): the yearly vacation days (digits only in edit
// mode), whether a PIN is set, and the history, PIN, activation and delete buttons. A confirmed deletion
// that succeeds closes the page.
Section {
    id: root
    property var host: null
    readonly property var values: host ? host.pageValues : ({})
    readonly property var admin: values.admin || ({})
    readonly property TherapistDetailViewModel vm: host ? host.vm : null
    readonly property bool editing: !!values.editMode
    // Read by the answers of dialogs that may come after the section is gone.
    readonly property bool shown: true

    title: "Admin-Bereich"
    subtitle: "Verwaltung"
    icon: 0xF650
    darkSurface: !editing
    padding: 16

    function confirmDelete() {
        DialogHost.showDialog("DialogAlert", {
            title: root.admin.deleteQuestion || "",
            message: "Der Therapeut bleibt weiterhin in bestehenden Terminen sichtbar.",
            confirmLabel: "Löschen",
            cancelLabel: "Abbrechen",
            destructive: true,
            maximumWidth: 380
        }).then(answer => {
            if (answer !== true || root.shown !== true || !root.vm) return
            const host = root.host
            root.vm.remove().then(ok => {
                if (ok === true && root.shown === true && host) host.deleted()
            })
        })
    }

    Column {
        width: parent.width
        spacing: 0
        FieldText {
            objectName: "vacationDaysField"
            visible: root.editing
            width: parent.width
            label: "Urlaubstage pro Jahr"
            controller: root.vm ? root.vm.vacationDays : null
            keyboardType: Qt.ImhDigitsOnly
            inputFormatters: [t => t.replace(/[^0-9]/g, "")]
            textColor: ThemeHelpers.onPrimaryContainer
            onPrimaryContainerStyle: true
        }
        Column {
            visible: !root.editing
            width: parent.width
            Item {
                objectName: "vacationDaysRow"
                width: parent.width
                height: 44
                TextBodyMedium {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Urlaubstage pro Jahr"
                    opacity: 0.8
                    color: ThemeHelpers.onPrimary
                }
                TextTitleLarge {
                    objectName: "vacationDaysValue"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.admin.vacationText || "–"
                    fontWeight: 700
                    color: ThemeHelpers.onPrimary
                }
            }
            TableRowDivider {}
            Item {
                objectName: "pinRow"
                width: parent.width
                height: 44
                TextBodyMedium {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "PIN-Code"
                    opacity: 0.8
                    color: ThemeHelpers.onPrimary
                }
                TextBodyLarge {
                    objectName: "pinValue"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.admin.pinText || ""
                    color: ThemeHelpers.onPrimary
                }
            }
            Item { width: 1; height: 16 }
            Flow {
                objectName: "adminButtons"
                width: parent.width
                spacing: 8
                RecordHistoryButton {
                    tableName: "therapist"
                    recordId: root.admin.recordId !== undefined && root.admin.recordId !== null ? root.admin.recordId : 0
                }
                ButtonOutlined {
                    objectName: "pinButton"
                    visible: (root.admin.pinButton || "") !== ""
                    label: root.admin.pinButton || ""
                    icon: 0xF042
                    pressAction: () => { if (root.vm) root.vm.changePin() }
                }
                ButtonOutlined {
                    objectName: "activeButton"
                    label: root.admin.activeLabel || ""
                    icon: root.admin.activeIcon || 0
                    pressAction: () => { if (root.vm) root.vm.switchActive() }
                }
                ButtonOutlined {
                    objectName: "deleteTherapistButton"
                    label: "Therapeut löschen"
                    icon: 0xE92E
                    pressAction: () => root.confirmDelete()
                }
            }
        }
    }
}
