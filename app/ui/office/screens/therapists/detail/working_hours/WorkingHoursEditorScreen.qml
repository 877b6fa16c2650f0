import QtQuick
import QtQuick.Layouts
import Halvex

// The page on which a therapist's weekly working time is edited: the rhythm (one plan every week, or two
// or three in rotation), free text for one week, a card per weekday with its times, and the hours of each
// week. Nothing is stored while editing; "Speichern" hands the plan to `saveAction` and closes the page
// once it was stored. Leaving with changes asks first. Shown as a full page over the therapist's page.
FocusScope {
    id: root
    objectName: "workingHoursEditor"

    property string therapistName: ""
    property color primaryColor: ThemeHelpers.primaryColor
    property color secondaryColor: ThemeHelpers.secondaryColor
    property bool showWeekends: false
    property int rotationWeeks: 1
    // Three weeks of seven days of [{start, end}] (minutes of the day).
    property var hoursByWeek: []
    property int currentWeekIndex: 0
    // function(rotationWeeks, hoursByWeek) → true, or a task that answers true, when stored.
    property var saveAction: null
    property bool alive: true
    readonly property alias plan: editor
    readonly property string rangeDialogUrl: "qrc:/qt/qml/Halvex/ui/office/screens/therapists/detail/working_hours/AddTimeRangeDialog.qml"

    // The page is gone (also when it is shown outside the dialog layer).
    signal closed()

    WorkingHoursEditorModel {
        id: editor
        showWeekends: root.showWeekends
        currentWeekIndex: root.currentWeekIndex
    }
    TextController { id: freeText }

    Component.onCompleted: {
        editor.open(root.rotationWeeks, root.hoursByWeek)
        forceActiveFocus()
    }
    Component.onDestruction: alive = false

    focus: true
    Keys.onPressed: event => {
        if (event.isAutoRepeat || event.key !== Qt.Key_Escape) return
        event.accepted = true
        root.leave()
    }

    function closePage() {
        if (!DialogHost.closeDialogOf(root)) root.closed()
    }
    // Back: at once without changes, else after "Verwerfen".
    function leave() {
        if (!editor.hasChanges) return closePage()
        DialogHost.showDialog("DialogAlert", {
            title: "Änderungen verwerfen?",
            message: "Du hast Änderungen vorgenommen. Willst du die Änderungen verwerfen?",
            confirmLabel: "Verwerfen",
            cancelLabel: "Abbrechen",
            maximumWidth: 380
        }).then(result => { if (result === true && root.alive) root.closePage() })
    }
    function addTime(week, weekday, dayName) {
        DialogHost.showDialog(rangeDialogUrl, {
            dayLabel: dayName, accentColor: root.secondaryColor, backgroundColor: root.primaryColor
        }).then(range => {
            if (!root.alive || range === undefined || range === null) return
            if (!editor.addRange(week, weekday, range.start, range.end))
                Toasts.logWarning(root, "Die Arbeitszeit überschneidet sich mit einer bestehenden.")
        })
    }
    function applyFreeText(text) {
        const read = editor.readFreeText(text)
        if (!read.recognized) {
            Toasts.logWarning(root, "Der Text konnte nicht als Arbeitszeiten erkannt werden.")
            return
        }
        // Overlapping times are named, not joined: nothing is replaced.
        if (read.overlap !== "") {
            Toasts.logWarning(root, read.overlap)
            return
        }
        const replaceWeek = () => {
            editor.replaceWeek(read.week, read.days)
            if (read.clamped) Toasts.logWarning(root, "Zeiten über Mitternacht enden im Plan um 23:59 — bitte prüfen.")
        }
        if (read.losses.length === 0) return replaceWeek()
        DialogHost.showDialog("DialogAlert", {
            title: "Wochenplan ersetzen?",
            message: "Der Freitext ersetzt die ganze Woche. Ohne Zeiten bleiben dann: " + read.losses.join(", ") + ".",
            confirmLabel: "Ersetzen",
            cancelLabel: "Abbrechen",
            destructive: true,
            maximumWidth: 380
        }).then(result => { if (result === true && root.alive) replaceWeek() })
    }
    function save() {
        if (editor.saving) return
        if (!editor.dropsRanges()) return store()
        DialogHost.showDialog("DialogAlert", {
            title: "Rotation verkürzen?",
            message: "Die Arbeitszeiten der wegfallenden Wochen werden beim Speichern gelöscht.",
            confirmLabel: "Verkürzen",
            cancelLabel: "Abbrechen",
            destructive: true,
            maximumWidth: 380
        }).then(result => { if (result === true && root.alive) root.store() })
    }
    function store() {
        if (editor.saving || typeof saveAction !== "function") return
        editor.saving = true
        const answered = stored => {
            if (!root.alive) return
            editor.saving = false
            if (stored === true) root.closePage()
        }
        const result = saveAction(editor.rotationWeeks, editor.planForSave())
        if (result && typeof result.then === "function") result.then(answered)
        else answered(result)
    }

    DetailScreen {
        id: detail
        anchors.fill: parent
        heroTag: "working_hours_editor"
        title: "Arbeitszeiten · " + root.therapistName
        backAction: () => root.leave()
        primaryActionLabel: editor.saving ? "Speichert..." : "Speichern"
        primaryActionIcon: Icons.Save
        primaryAction: editor.saving ? null : (() => root.save())
        body: Component {
            Column {
                id: page
                spacing: 16

                Section {
                    objectName: "rhythmSection"
                    width: page.width
                    title: "Rhythmus"
                    padding: 16
                    Column {
                        width: parent.width
                        spacing: 12
                        Row {
                            id: rhythmRow
                            width: parent.width
                            spacing: 8
                            readonly property real buttonWidth: (width - 2 * spacing) / 3
                            Repeater {
                                model: 3
                                Item {
                                    id: rhythm
                                    required property int index
                                    readonly property int weeks: index + 1
                                    readonly property string text: weeks === 1 ? "1 Woche" : weeks + " Wochen"
                                    objectName: "rhythm_" + weeks
                                    width: rhythmRow.buttonWidth
                                    height: 48
                                    ButtonPrimary {
                                        objectName: "rhythmSelected"
                                        visible: editor.rotationWeeks === rhythm.weeks
                                        anchors.fill: parent
                                        minimumWidth: rhythmRow.buttonWidth
                                        label: rhythm.text
                                        backgroundColor: root.secondaryColor
                                        pressAction: () => {}
                                    }
                                    ButtonOutlined {
                                        objectName: "rhythmChoice"
                                        visible: editor.rotationWeeks !== rhythm.weeks
                                        anchors.fill: parent
                                        minimumWidth: rhythmRow.buttonWidth
                                        label: rhythm.text
                                        pressAction: () => { editor.rotationWeeks = rhythm.weeks }
                                    }
                                }
                            }
                        }
                        TextBodyMedium {
                            objectName: "rhythmCaption"
                            width: parent.width
                            text: editor.rhythmCaption
                            opacity: 0.8
                        }
                    }
                }

                Section {
                    objectName: "freeTextSection"
                    width: page.width
                    title: "Arbeitszeiten per Freitext erstellen"
                    color: root.secondaryColor
                    padding: 16
                    RowLayout {
                        width: parent.width
                        spacing: 12
                        FreeTextSubmitField {
                            Layout.fillWidth: true
                            controller: freeText
                            hint: "z. B.: Mo-Do 9-12 und 13-18 Uhr, Fr 9-12 Uhr"
                            submitAction: text => root.applyFreeText(text)
                        }
                        FieldDropDown {
                            objectName: "freeTextWeek"
                            visible: editor.rotationWeeks > 1
                            Layout.preferredWidth: 140
                            label: "Für Woche"
                            onDark: true
                            items: Array.from({ length: editor.rotationWeeks }, (v, i) => i)
                            value: editor.freeTextWeek
                            itemLabel: v => "Woche " + (v + 1)
                            changedAction: v => { editor.freeTextWeek = v }
                        }
                    }
                }

                Repeater {
                    model: editor.weeks
                    Column {
                        id: weekBlock
                        required property var modelData
                        objectName: "editorWeek_" + modelData.index
                        width: page.width
                        spacing: 8
                        Item {
                            width: parent.width
                            height: Math.max(weekTitle.implicitHeight, weekTotals.implicitHeight)
                            TextTitleMedium {
                                id: weekTitle
                                objectName: "editorWeekTitle"
                                text: weekBlock.modelData.title
                                color: ThemeHelpers.onPrimary
                            }
                            TextBodyMedium {
                                id: weekTotals
                                objectName: "editorWeekTotals"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: weekBlock.modelData.totals
                                color: ThemeHelpers.onPrimary
                            }
                        }
                        ExpandedTileRows {
                            width: parent.width
                            tiles: weekBlock.modelData.days.map(() => dayCard)
                        }
                        Component {
                            id: dayCard
                            WorkingHoursDayCard {
                                readonly property var day: weekBlock.modelData.days[parent ? parent.tileIndex : 0] || ({})
                                label: day.label || ""
                                ranges: day.ranges || []
                                hoursLabel: day.hoursLabel || ""
                                onAddAction: () => root.addTime(weekBlock.modelData.index, day.weekday, day.dayName)
                                onRemoveAction: index => editor.removeRange(weekBlock.modelData.index, day.weekday, index)
                            }
                        }
                    }
                }

                Section {
                    objectName: "editorSummary"
                    width: page.width
                    padding: 16
                    Column {
                        width: parent.width
                        spacing: 4
                        TextTitleSmall {
                            objectName: "editorSummaryWeeks"
                            width: parent.width
                            text: editor.summary
                        }
                        TextBodyMedium {
                            objectName: "editorSummaryAverage"
                            width: parent.width
                            visible: text !== ""
                            text: editor.average
                        }
                    }
                }
            }
        }
    }
}
