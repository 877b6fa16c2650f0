import QtQuick
import Halvex

// The weekly hours of one therapist after the other: the rotation, a free-text fill for one week, and a
// card per weekday (Saturday and Sunday only once they hold a time).
WizardStepShell {
    id: step
    objectName: "onboardingWorkingHoursStep"
    property OnboardingViewModel viewModel: null
    readonly property OnboardingViewModel vm: viewModel
    readonly property var st: vm ? vm.state : null
    readonly property int rotation: st ? st.formRotationWeeks : 1
    readonly property string rangeDialogUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/working_hours/AddTimeRangeDialog.qml"
    property bool alive: true
    Component.onDestruction: alive = false

    icon: 0xE8B5
    eyebrow: vm ? vm.hoursEyebrow : ""
    title: vm ? vm.hoursTitle : ""
    description: "Beschreibe die Arbeitszeiten als Text oder trage sie pro Tag ein. „Später einstellen\" überspringt — die Arbeitszeiten lassen sich jederzeit im Therapeuten-Detail pflegen."

    function addTime(week, weekday, longLabel) {
        DialogHost.showDialog(rangeDialogUrl, {
            dayLabel: longLabel, accentColor: ThemeHelpers.secondaryColor, backgroundColor: ThemeHelpers.primaryColor
        }).then(range => {
            if (!step.alive || !step.vm || range === undefined || range === null) return
            step.vm.addFormRangeFromDialog(week, weekday, range.start, range.end)
        })
    }

    component Caption: TextBodySmall {
        fontWeight: Font.Bold
        font.letterSpacing: 0.8
        color: ThemeHelpers.primaryColor
    }

    Column {
        width: parent.width
        spacing: 12
        visible: step.vm !== null

        Caption { text: "RHYTHMUS" }
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: [1, 2, 3]
                WizardChoiceChip {
                    required property int modelData
                    objectName: "rotation_" + modelData
                    label: modelData === 1 ? "Jede Woche gleich" : modelData + " Wochen"
                    selected: step.rotation === modelData
                    tapAction: () => step.vm.setFormRotationWeeks(modelData)
                }
            }
        }
        TextBodySmall {
            objectName: "rotationLine"
            visible: step.rotation > 1
            text: step.rotation === 2 ? "Zwei Wochenpläne im Wechsel (A/B)." : "Drei Wochenpläne im Wechsel (A/B/C)."
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.75)
        }

        Item { width: 1; height: 4 }
        Caption { text: "PER FREITEXT" }
        Row {
            id: textRow
            width: parent.width
            spacing: 12
            readonly property real buttonWidth: apply.implicitWidth
            readonly property real weekWidth: step.rotation > 1 ? 120 + spacing : 0
            // A new input for every therapist, so that it takes the focus with the new form.
            Loader {
                id: textInput
                width: textRow.width - textRow.buttonWidth - textRow.spacing - textRow.weekWidth
                anchors.bottom: parent.bottom
                sourceComponent: freeText
                property string identity: "hours-text-" + (step.st ? step.st.hoursTherapistIndex : 0)
                onIdentityChanged: { sourceComponent = null; sourceComponent = freeText }
            }
            Loader {
                width: 120
                visible: step.rotation > 1
                active: step.rotation > 1
                anchors.bottom: parent.bottom
                sourceComponent: weekChoice
                property string identity: "hours-week-" + (step.st ? step.st.formTextTargetWeek : 0)
                onIdentityChanged: if (active) { sourceComponent = null; sourceComponent = weekChoice }
            }
            ButtonPrimary {
                id: apply
                objectName: "hoursApplyText"
                anchors.bottom: parent.bottom
                label: "Übernehmen"
                pressAction: () => step.vm.applyHoursFreeText(step.vm.hoursFreeTextInput.text)
            }
        }
        Component {
            id: freeText
            FieldInput {
                id: freeTextField
                objectName: "hoursFreeText"
                controller: step.vm.hoursFreeTextInput
                label: "Arbeitszeiten beschreiben"
                hint: "z. B.: Mo-Do 9-12 und 13-18 Uhr, Fr 9-12 Uhr"
                autofocus: step.st !== null && step.st.hoursTherapistIndex < step.st.therapistCount
                FocusRequestTarget { request: step.vm.hoursFreeTextFocus; target: freeTextField }
            }
        }
        Component {
            id: weekChoice
            FieldDropDown {
                objectName: "hoursTargetWeek"
                label: "Für Woche"
                items: Array.from({ length: step.rotation }, (_, i) => i)
                itemLabel: (w) => "Woche " + (w + 1)
                value: step.st ? step.st.formTextTargetWeek : 0
                changedAction: (w) => step.vm.setFormTextTargetWeek(w)
            }
        }

        Item { width: 1; height: 4 }
        Repeater {
            model: step.vm ? step.vm.hoursWeeks : []
            Column {
                id: weekColumn
                required property var modelData
                width: parent.width
                spacing: 8
                Caption {
                    objectName: "hoursWeekHeading"
                    visible: weekColumn.modelData.heading !== ""
                    text: weekColumn.modelData.heading
                }
                ExpandedTileRows {
                    objectName: "hoursWeek" + weekColumn.modelData.week
                    width: parent.width
                    tiles: weekColumn.modelData.days.map(() => dayCard)
                    Component {
                        id: dayCard
                        WorkingHoursDayCard {
                            readonly property var day: weekColumn.modelData.days[parent.tileIndex]
                            objectName: "hoursDay_" + weekColumn.modelData.week + "_" + day.weekday
                            width: parent.width
                            label: day.label
                            ranges: day.ranges
                            hoursLabel: step.totalLabel(day.ranges)
                            onAddAction: () => step.addTime(weekColumn.modelData.week, day.weekday, day.longLabel)
                            onRemoveAction: (i) => step.vm.removeFormRange(weekColumn.modelData.week, day.weekday, i)
                        }
                    }
                }
            }
        }

        TextBodySmall {
            objectName: "hoursEmptyLine"
            width: parent.width
            visible: step.vm !== null && !step.vm.formHasAnyHours
            wrapMode: Text.WordWrap
            text: "Noch keine Zeiten eingetragen — ohne Zeiten werden für diesen Therapeuten keine Arbeitszeiten angelegt."
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.75)
        }
    }

    // "frei", or the summed hours: "7 Std", "7,5 Std".
    function totalLabel(ranges) {
        if (!ranges || ranges.length === 0) return "frei"
        let minutes = 0
        for (const r of ranges) minutes += r.end - r.start
        const hours = minutes / 60
        const text = Number.isInteger(hours) ? String(hours) : hours.toFixed(1).replace(".", ",")
        return text + " Std"
    }
}
