import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 600
    height: 200

    TestEventStore { id: store }

    // Three day columns; each counts how often its bindings are evaluated.
    Repeater {
        id: columns
        model: [new Date(2026, 2, 28), new Date(2026, 2, 29), new Date(2026, 2, 30)]
        delegate: Text {
            required property var modelData
            property var counter: ({ evaluations: 0 })
            property string summary: { counter.evaluations++; return day.count + ": " + day.titles.join(", ") }
            text: summary
            TimelineDayModel {
                id: day
                date: modelData
                filtered: false
            }
        }
    }

    TestCase {
        name: "TimelineDayModel"
        when: windowShown

        function evaluations() {
            return [0, 1, 2].map(i => columns.itemAt(i).counter.evaluations)
        }

        function test_aChangeOnOneDayReevaluatesOnlyThatDay() {
            store.clear()
            const before = evaluations()
            const storeBefore = store.storeNotifications
            // The day of the spring clock change.
            store.addEvent(new Date(2026, 2, 29), 9, "Anna Wagner")
            const after = evaluations()
            compare(after[0], before[0])
            verify(after[1] > before[1])
            compare(after[2], before[2])
            compare(columns.itemAt(1).summary, "1: Anna Wagner")
            compare(columns.itemAt(0).summary, "0: ")
            // The store's own listeners hear every change.
            compare(store.storeNotifications, storeBefore + 1)

            store.addEvent(new Date(2026, 2, 30), 8, "Lukas Becker")
            const third = evaluations()
            compare(third[0], after[0])
            compare(third[1], after[1])
            verify(third[2] > after[2])
            compare(columns.itemAt(2).summary, "1: Lukas Becker")
        }
    }
}
