import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 400
    height: 300

    SampleViewModel { id: vm }

    Text {
        id: view
        property var counter: ({ builds: 0 })
        text: { counter.builds++; return vm.state.title + ": " + vm.state.count }
    }

    TestCase {
        name: "StateViewModel"
        when: windowShown

        function test_stateWritesRebuildTheView() {
            compare(view.text, "Patientenliste: 0")
            const before = view.counter.builds
            vm.increment()
            compare(view.text, "Patientenliste: 1")
            compare(view.counter.builds, before + 1)
            // An equal record still rebuilds.
            vm.writeSameState()
            compare(view.counter.builds, before + 2)
            compare(view.text, "Patientenliste: 1")
            vm.dispose()
            verify(vm.disposed)
            vm.increment()
            compare(view.counter.builds, before + 2)
        }
    }
}
