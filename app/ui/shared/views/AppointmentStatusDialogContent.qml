import QtQuick
import QtQuick.Layouts
import Halvex

// The status dialog of an appointment. "Geplant" and "Stattgefunden" save at once (not awaited)
// and close the dialog with that status; the other options only select. A selection other than
// those two shows the "Grund" field. "Speichern" saves the selection and closes without a result.
DialogAlertContent {
    id: root
    objectName: "appointmentStatusDialog"

    property date appointmentStart
    // The stored status name and reason of the appointment.
    property string appointmentStatus: "planned"
    property string statusReason: ""
    // A status name that replaces the stored one at the start; empty: none.
    property string initialStatus: ""
    // Receives the status name and the reason (undefined when the field is not shown).
    property var saveAction: null
    // The on-screen keyboard's height (none on the desktop).
    property real bottomInset: 0

    property string selectedStatus: ""
    readonly property var offeredStatuses: AppointmentStatusOptions.offered(appointmentStart)
    readonly property bool showsReason: selectedStatus !== "planned" && selectedStatus !== "completed"
    readonly property TextController reasonController: TextController {}
    readonly property real bodyHeight: AppointmentStatusOptions.bodyHeight(windowHeight, bottomInset)

    title: "Status ändern"
    confirmLabel: "Speichern"
    cancelLabel: "Abbrechen"
    confirmAction: function() {
        root.save(root.selectedStatus, root.showsReason ? root.reasonController.text : undefined)
    }

    function save(status, reason) {
        if (typeof saveAction === "function") saveAction(status, reason)
    }
    function choose(status) {
        if (status === "planned" || status === "completed") {
            save(status, undefined)
            DialogHost.closeDialogOf(root, status, true)
            return
        }
        selectedStatus = status
    }

    Component.onCompleted: {
        selectedStatus = initialStatus !== "" ? initialStatus : appointmentStatus
        reasonController.text = statusReason
    }

    content: Flickable {
        id: scroller
        objectName: "statusBody"
        implicitHeight: Math.min(options.implicitHeight, root.bodyHeight)
        contentHeight: options.implicitHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: options
            width: scroller.width
            spacing: 0

            TextBodyLarge {
                text: "Wähle den neuen Status für diesen Termin:"
                Layout.fillWidth: true
            }
            Item { implicitHeight: 16 }
            Repeater {
                model: root.offeredStatuses
                delegate: Rectangle {
                    id: option
                    required property var modelData
                    required property int index
                    readonly property bool selected: root.selectedStatus === modelData.name
                    objectName: "statusOption_" + modelData.name
                    Layout.fillWidth: true
                    Layout.topMargin: index > 0 ? 8 : 0
                    implicitHeight: 48
                    radius: 32
                    color: selected ? ThemeHelpers.secondaryColor : (hover.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.secondaryColor, 0.25) : "transparent")
                    border.color: selected ? ThemeHelpers.primaryColor : ThemeHelpers.secondaryColor
                    border.width: 1
                    TextBodyLarge {
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.right: check.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: option.modelData.label
                        maxLines: 1
                    }
                    Icon {
                        id: check
                        visible: option.selected
                        codePoint: Icons.Check
                        size: 20
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    MouseArea {
                        id: hover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.choose(option.modelData.name)
                    }
                }
            }
            FieldText {
                id: reasonField
                objectName: "reasonField"
                visible: root.showsReason
                label: "Grund"
                textColor: ThemeHelpers.onPrimary
                controller: root.reasonController
                multiline: true
                minLines: 2
                maxLines: 4
                Layout.fillWidth: true
                Layout.topMargin: 16
                onVisibleChanged: if (visible) focusInput()
                Component.onCompleted: if (visible) focusInput()
            }
        }
    }
}
