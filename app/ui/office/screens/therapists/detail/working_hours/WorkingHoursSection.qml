import QtQuick
import Halvex

// "Arbeitszeiten": the therapist's weekly plan, each week of the rotation with its days, times and hours
// (the week that runs now marked "läuft"); "Bearbeiten", for those who may manage the therapist, opens the
// editor over the page. Reads only the therapist it is given (as workingTimeValues).
Section {
    id: root
    objectName: "workingHoursSection"

    property color primaryColor: ThemeHelpers.primaryColor
    property color secondaryColor: ThemeHelpers.secondaryColor
    property bool showWeekends: false
    property bool canEdit: false
    property var therapist: ({})
    // function() → what an editor opened now starts from, handed back to saveAction with its plan.
    property var baseAction: null
    // function(rotationWeeks, hoursByWeek, base) → a task answering whether it was stored.
    property var saveAction: null
    readonly property var values: WorkingTime.hoursSection(therapist || ({}), showWeekends)
    readonly property string editorUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/working_hours/WorkingHoursEditorScreen.qml"

    // The editor as a page over the current one; the section does not wait for it. Its save is a change
    // of the plan it opened with, however the page's plan changes meanwhile.
    function openEditor() {
        const e = values.editor
        const base = root.baseAction ? root.baseAction() : undefined
        const save = root.saveAction
        DialogHost.showDialog(editorUrl, {
            therapistName: e.therapistName, primaryColor: root.primaryColor, secondaryColor: root.secondaryColor,
            showWeekends: root.showWeekends, rotationWeeks: e.rotationWeeks, hoursByWeek: e.hoursByWeek,
            currentWeekIndex: e.currentWeekIndex,
            saveAction: save ? ((rotationWeeks, hoursByWeek) => save(rotationWeeks, hoursByWeek, base)) : null
        }, false)
    }

    title: "Arbeitszeiten"
    subtitle: values.subtitle || ""
    icon: Icons.Schedule
    color: primaryColor
    padding: 16
    trailing: canEdit ? editButton : null

    Component {
        id: editButton
        ButtonOutlined {
            objectName: "workingHoursEdit"
            label: "Bearbeiten"
            icon: Icons.Edit
            compact: true
            pressAction: () => root.openEditor()
        }
    }

    Column {
        width: parent.width
        spacing: 16
        Repeater {
            model: root.values.weeks || []
            Column {
                id: weekBlock
                required property var modelData
                objectName: "sectionWeek_" + modelData.index
                width: parent.width
                spacing: 8
                Item {
                    visible: weekBlock.modelData.header !== ""
                    width: parent.width
                    height: visible ? Math.max(header.implicitHeight, totals.implicitHeight) : 0
                    TextTitleSmall {
                        id: header
                        objectName: "sectionWeekHeader"
                        text: weekBlock.modelData.header
                        color: root.foreground
                    }
                    TextBodyMedium {
                        id: totals
                        objectName: "sectionWeekTotals"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: weekBlock.modelData.totals
                        color: root.foreground
                        opacity: 0.8
                    }
                }
                ExpandedTileRows {
                    width: parent.width
                    tiles: weekBlock.modelData.days.map(() => dayCard)
                }
                Component {
                    id: dayCard
                    WorkingHoursDayReadonlyCard {
                        readonly property var day: weekBlock.modelData.days[parent ? parent.tileIndex : 0] || ({})
                        dayName: day.name || ""
                        ranges: day.ranges || []
                        hoursLabel: day.hoursLabel || ""
                    }
                }
            }
        }
    }
}
