import QtQuick
import QtQuick.Layouts
import Halvex

// The filter row of the patient lists: "Filtern:", the chips "Heute Geburtstag" and "Nächster Termin"
// and, with more than one therapist, one chip per therapist in its palette colour; the close button
// only with a close action. Opening and closing animate the height over 250 ms; closed it is empty.
Item {
    id: root
    objectName: "patientsFilterRow"

    property bool open: false
    // {id, name, color} per therapist with an id (the state's therapistChips).
    property var therapists: []
    property bool filteredBirthday: false
    property bool filteredHasNextAppointment: false
    property var selectedTherapistIds: []
    // function(selected), function(selected), function(therapistId, selected).
    property var birthdayAction: null
    property var nextAppointmentAction: null
    property var therapistAction: null
    // function() or null: no close button.
    property var closeAction: null

    readonly property var chips: {
        const out = [
            { key: "birthday", label: "Heute Geburtstag", selected: filteredBirthday, accent: ThemeHelpers.primaryColor },
            { key: "next", label: "Nächster Termin", selected: filteredHasNextAppointment, accent: ThemeHelpers.primaryColor }
        ]
        if (therapists.length > 1)
            for (const t of therapists)
                out.push({ key: "therapist", id: t.id, label: t.name, accent: t.color,
                           selected: selectedTherapistIds.some(x => Number(x) === Number(t.id)) })
        return out
    }
    function choose(chip, selected) {
        if (chip.key === "birthday") { if (typeof birthdayAction === "function") birthdayAction(selected) }
        else if (chip.key === "next") { if (typeof nextAppointmentAction === "function") nextAppointmentAction(selected) }
        else if (typeof therapistAction === "function") therapistAction(chip.id, selected)
    }

    width: parent ? parent.width : implicitWidth
    implicitHeight: open ? bar.implicitHeight + 16 : 0
    height: implicitHeight
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

    RowLayout {
        id: bar
        visible: root.open
        y: 8
        width: parent.width
        spacing: 8
        TextTitleMedium {
            text: "Filtern:"
            color: ThemeHelpers.onPrimary
            Layout.alignment: Qt.AlignVCenter
        }
        Flow {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            // 4 px between lines of chips.
            Repeater {
                model: root.chips
                Rectangle {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "patientsFilterChip_" + index
                    readonly property bool chosen: modelData.selected === true
                    readonly property string label: modelData.label
                    implicitWidth: chipRow.implicitWidth + 24
                    implicitHeight: 32
                    height: 36
                    color: "transparent"
                    Rectangle {
                        anchors.fill: parent
                        anchors.bottomMargin: 4
                        radius: 24
                        color: chip.chosen ? chip.modelData.accent : "transparent"
                        border.width: 1
                        border.color: chip.modelData.accent
                    }
                    Row {
                        id: chipRow
                        x: 12
                        y: (32 - height) / 2
                        spacing: 4
                        Icon {
                            visible: chip.chosen
                            codePoint: FormIcons.Check
                            size: 18
                            color: ThemeHelpers.onPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TextTitleSmall {
                            text: chip.label
                            color: ThemeHelpers.onPrimary
                            maxLines: 1
                            wrapMode: Text.NoWrap
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.bottomMargin: 4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.choose(chip.modelData, !chip.chosen)
                    }
                }
            }
        }
        TooltipDefault {
            objectName: "patientsFilterCloseTooltip"
            visible: typeof root.closeAction === "function"
            message: "Filter schließen"
            ButtonIcon {
                objectName: "patientsFilterClose"
                icon: FormIcons.Close
                color: ThemeHelpers.onPrimary
                pressAction: function() { if (typeof root.closeAction === "function") root.closeAction() }
            }
        }
    }
}
