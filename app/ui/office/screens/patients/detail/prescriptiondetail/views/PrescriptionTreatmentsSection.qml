import QtQuick
import Halvex

// "Behandlungen": the prescribed treatments (a multi-select of the therapy type's treatments) and a
// count per treatment. Rows are keyed by treatment id ("new-" and the position without one), so a row
// keeps its text field while the list changes.
Section {
    id: root
    property PrescriptionDetailPage model: null
    readonly property var t: model ? model.treatments : ({})
    readonly property bool editing: model ? model.editing : false
    readonly property var rows: t.rows || []
    readonly property var items: t.items || []
    readonly property color fieldText: editing ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
    readonly property alias countRows: rowModel

    function itemOf(id) {
        for (const it of items) if (it.id === id) return it
        for (const r of rows) if (r.id === id) return r
        return null
    }

    title: "Behandlungen"
    icon: 0xE3F3
    darkSurface: !editing
    padding: 16

    // A keyed list model: rows of unchanged keys keep their delegate.
    ListModel { id: rowModel; dynamicRoles: true }
    onRowsChanged: syncRows()
    Component.onCompleted: syncRows()
    function syncRows() {
        const keys = rows.map(r => r.key)
        for (let i = rowModel.count - 1; i >= 0; --i)
            if (keys.indexOf(rowModel.get(i).key) < 0) rowModel.remove(i)
        for (let i = 0; i < rows.length; ++i) {
            let at = -1
            for (let k = 0; k < rowModel.count; ++k) if (rowModel.get(k).key === rows[i].key) { at = k; break }
            const r = rows[i]
            const values = { key: r.key, treatmentId: r.id === undefined || r.id === null ? -1 : r.id, name: r.name,
                             shortName: r.shortName, count: r.count }
            if (at < 0) rowModel.insert(i, values)
            else {
                if (at !== i) rowModel.move(at, i, 1)
                rowModel.set(i, values)
            }
        }
    }

    Column {
        width: parent.width
        spacing: 8
        SectionReadField {
            objectName: "readTreatmentsEmpty"
            visible: !root.editing && root.rows.length === 0
            label: "Behandlungen"
            value: ""
            tapAction: () => root.model.edit()
        }
        FieldDropDownMultiSelect {
            objectName: "treatmentsField"
            visible: root.editing || root.rows.length > 0
            width: parent.width
            label: "Behandlungen"
            readMode: !root.editing
            items: root.items.map(i => i.id)
            selectedValues: root.t.selected || []
            summaryLabel: id => { const it = root.itemOf(id); return it ? (it.shortName || it.name) : "" }
            itemLabel: id => { const it = root.itemOf(id); return it ? it.name : "" }
            searchTerms: id => { const it = root.itemOf(id); return it ? [it.name, it.shortName || ""] : [] }
            changedAction: list => root.model.setTreatments(list)
        }
        TextTitleSmall {
            visible: root.rows.length > 0
            text: "Anzahl pro Behandlung"
            color: root.fieldText
        }
        Repeater {
            objectName: "treatmentCountRows"
            model: rowModel
            delegate: TreatmentCountRow {
                required property string key
                required property int treatmentId
                required property string name
                required property string shortName
                required property int count
                objectName: key
                width: parent.width
                treatmentName: name
                treatmentShortName: shortName
                rowCount: count
                editing: root.editing
                textColor: root.fieldText
                countAction: value => { if (treatmentId >= 0) root.model.setTreatmentCount(treatmentId, value) }
                removeAction: () => root.model.removeTreatment(treatmentId)
            }
        }
    }
}
