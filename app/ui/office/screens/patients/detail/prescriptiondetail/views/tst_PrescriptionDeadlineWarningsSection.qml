import QtQuick
import QtTest
import Halvex

Item {
    id: top
    width: 700
    height: 600

    Component { id: section; PrescriptionDeadlineWarningsSection { width: 600 } }

    readonly property var startNear: ({ severity: "warning", title: "Behandlungsbeginn läuft ab",
                                        text: "Die Behandlung muss bis zum 29.03.2026 beginnen, sonst verliert die Verordnung ihre Gültigkeit." })
    readonly property var gap: ({ severity: "expired", title: "Unterbrechung über 14 Tage",
                                  text: "Zwischen dem 01.06.2026 und dem 16.06.2026 liegen 15 Tage." })

    function findAll(item, name, out) {
        if (!item) return out
        if (item.objectName === name) out.push(item)
        for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
        return out
    }
    function findByName(item, name) { return findAll(item, name, [])[0] || null }

    TestCase {
        name: "PrescriptionDeadlineWarningsSection"
        when: windowShown

        function test_emptyListShowsNothing() {
            const s = createTemporaryObject(section, top, { warnings: [] })
            compare(s.implicitHeight, 0)
            compare(s.implicitWidth, 0)
            verify(!findByName(s, "deadlineSection").visible)
            compare(findAll(s, "deadlineWarning", []).length, 0)
        }

        function test_badgeAndPillsPerSeverity_data() {
            return [
                { tag: "warnings only", warnings: [top.startNear], badge: "#008EA8" },
                { tag: "one expired makes the badge red", warnings: [top.startNear, top.gap], badge: "#C34A36" },
            ]
        }
        function test_badgeAndPillsPerSeverity(row) {
            const s = createTemporaryObject(section, top, { warnings: row.warnings })
            verify(s.implicitHeight > 0)
            const frame = findByName(s, "deadlineSection")
            compare(frame.title, "Fristen")
            compare(findByName(frame, "sectionTitle").text, "Fristen")
            const counter = findByName(frame, "sectionCounter")
            verify(counter.visible)
            compare(counter.color, Qt.color(row.badge))
            compare(frame.counter, row.warnings.length)

            const rows = findAll(s, "deadlineWarning", [])
            compare(rows.length, row.warnings.length)
            for (let i = 0; i < rows.length; ++i) {
                const w = row.warnings[i]
                const pill = findByName(rows[i], "deadlinePill")
                const expired = w.severity === "expired"
                compare(pill.label, w.title)
                verify(!pill.outlined)
                compare(pill.color, Qt.color(expired ? "#C34A36" : "#008EA8"))
                compare(pill.icon, expired ? Icons.Error : Icons.Schedule)
                compare(pill.tooltip, expired ? "Diese Frist ist abgelaufen." : "Diese Frist läuft demnächst ab.")
                compare(findByName(rows[i], "deadlineText").text, w.text)
                if (i > 0) verify(rows[i].y > rows[i - 1].y)  // one below the other, in list order
            }
        }

        function test_tooltipOpensOnHover() {
            const s = createTemporaryObject(section, top, { warnings: [top.gap] })
            const pill = findByName(s, "deadlinePill")
            waitForRendering(s)
            mouseMove(pill, pill.width / 2, pill.height / 2)
            tryVerify(() => pill.tooltipItem.open)
        }

        function test_followsItsList() {
            const s = createTemporaryObject(section, top, { warnings: [top.startNear] })
            s.warnings = [top.gap, top.startNear]
            compare(findByName(findAll(s, "deadlineWarning", [])[0], "deadlinePill").label, "Unterbrechung über 14 Tage")
            compare(findByName(s, "sectionCounter").color, Qt.color("#C34A36"))
            s.warnings = []
            compare(s.implicitHeight, 0)
        }
    }
}
