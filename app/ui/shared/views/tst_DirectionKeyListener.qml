import QtQuick
import QtTest
import Halvex

// The arrow-key listener takes the focus when it is first shown: made hidden (inside a page made ahead of
// its push) it leaves the keys with the field that has them.
Item {
    id: top
    width: 400
    height: 300

    TextInput {
        id: field
        width: 200
        height: 30
    }
    Item {
        id: hidden
        visible: false
        anchors.fill: parent
    }
    Component {
        id: listener
        DirectionKeyListener {
            width: 100
            height: 30
        }
    }

    TestCase {
        name: "DirectionKeyListener"
        when: windowShown

        function test_aListenerMadeHiddenTakesTheFocusOnceShown() {
            hidden.visible = false
            field.forceActiveFocus()
            verify(field.activeFocus)
            const l = createTemporaryObject(listener, hidden)
            verify(l !== null)
            verify(field.activeFocus, "the field keeps the keys while the listener is hidden")
            verify(!l.activeFocus)
            let rights = 0
            l.rightAction = () => { ++rights }
            keyClick(Qt.Key_Right)
            compare(rights, 0)

            hidden.visible = true
            tryVerify(() => l.activeFocus)
            keyClick(Qt.Key_Right)
            compare(rights, 1)
            // Hidden and shown again later, it leaves the focus where it is.
            field.forceActiveFocus()
            hidden.visible = false
            hidden.visible = true
            verify(field.activeFocus)
        }

        function test_aListenerMadeShownTakesTheFocusAtOnce() {
            field.forceActiveFocus()
            const l = createTemporaryObject(listener, top)
            verify(l.activeFocus)
            verify(!field.activeFocus)
        }
    }
}
