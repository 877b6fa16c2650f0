import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Halvex

Item {
    id: testCase
    width: 800
    height: 600

    property int pressed: 0
    function press() { pressed++ }

    Component { id: primary; ButtonPrimary { label: "Speichern" } }
    Component { id: outlined; ButtonOutlined { label: "Abbrechen" } }
    Component { id: iconButton; ButtonIcon { icon: Icons.Delete } }
    Component {
        id: endRow
        RowLayout {
            width: 600
            ButtonPrimary { objectName: "end"; label: "Abrechnen"; alignEnd: true; disabledHint: "Noch nicht möglich."; pressAction: testCase.press }
        }
    }
    Component {
        id: stack
        StackView {
            width: 400
            height: 300
            initialItem: Item {}
        }
    }
    Component { id: page; Item { ButtonIconBack { objectName: "back" } } }
    Component {
        id: fab
        FloatingActionOverlay {
            width: 500
            height: 400
            label: "Patient anlegen"
            icon: Icons.Plus
            pressAction: testCase.press
            Rectangle { anchors.fill: parent; color: "gray" }
        }
    }

    TestCase {
    name: "Buttons"
    when: windowShown

    function init() { testCase.pressed = 0 }

    function test_pressRunsTheActionOnce() {
        const b = createTemporaryObject(primary, testCase, { pressAction: testCase.press })
        verify(b.interactive)
        mouseClick(b)
        compare(testCase.pressed, 1)
        compare(b.surface.fill, ThemeHelpers.primaryColor)
        compare(b.surface.foreground, ThemeHelpers.onPrimary)
    }

    function test_disabledHintWinsOverTheAction() {
        const b = createTemporaryObject(primary, testCase, { pressAction: testCase.press, disabledHint: "Das Rezept ist noch nicht vollständig." })
        verify(!b.interactive)
        compare(b.surface.opacity, 0.45)
        mouseClick(b)
        compare(testCase.pressed, 0)
        mouseMove(b, b.width / 2, b.height / 2)
        tryVerify(() => b.hintWrapper.open)
        compare(b.hintWrapper.message, "Das Rezept ist noch nicht vollständig.")
        compare(b.hintWrapper.backgroundColor, ThemeHelpers.secondaryColor)
        verify(!b.hintWrapper.light)
        mouseMove(testCase, 700, 550)
        tryVerify(() => !b.hintWrapper.open)
        // A tap shows the hint as well.
        mouseClick(b)
        tryVerify(() => b.hintWrapper.open)
    }

    function test_withoutActionFadedAndWithoutTooltip() {
        const b = createTemporaryObject(primary, testCase)
        verify(!b.interactive)
        fuzzyCompare(b.surface.fill.a, 0.72, 0.01)
        fuzzyCompare(b.surface.foreground.a, 0.92, 0.01)
        compare(b.surface.opacity, 1)
        mouseMove(b, b.width / 2, b.height / 2)
        wait(100)
        verify(!b.hintWrapper.open)
    }

    function test_compactSizes() {
        const normal = createTemporaryObject(primary, testCase, { icon: Icons.Save, pressAction: press })
        const compact = createTemporaryObject(primary, testCase, { icon: Icons.Save, compact: true, pressAction: press })
        compare(normal.surface.iconSize, 24)
        compare(normal.surface.gap, 8)
        compare(normal.surface.horizontalPadding, 20)
        compare(compact.surface.iconSize, 18)
        compare(compact.surface.gap, 4)
        compare(compact.surface.verticalPadding, 8)
        verify(compact.height < normal.height)
    }

    function test_outlinedBorderAndTint() {
        const b = createTemporaryObject(outlined, testCase, { pressAction: testCase.press })
        compare(b.surface.borderColor, ThemeHelpers.withAlpha("white", 0.25))
        compare(b.surface.pressTint, ThemeHelpers.secondaryColor)
        compare(b.surface.hoverTint, ThemeHelpers.withAlpha(ThemeHelpers.secondaryColor, 0.5))
        mousePress(b)
        verify(b.surface.pressed)
        mouseRelease(b)
        compare(testCase.pressed, 1)
        const accent = createTemporaryObject(outlined, testCase, { pressAction: testCase.press, accentColor: "#FFC75F" })
        compare(accent.surface.borderColor, Qt.color("#FFC75F"))
        compare(accent.surface.pressTint, Qt.color("#FFC75F"))
    }

    function test_iconButtonWithoutActionIsDisabled() {
        const b = createTemporaryObject(iconButton, testCase)
        verify(!b.interactive)
        mouseClick(b)
        compare(testCase.pressed, 0)
        const active = createTemporaryObject(iconButton, testCase, { pressAction: testCase.press })
        mouseClick(active)
        compare(testCase.pressed, 1)
    }

    function test_backGoesBackOnceInTheNearestRouter() {
        const s = createTemporaryObject(stack, testCase)
        s.push(page)
        s.push(page)
        compare(s.depth, 3)
        tryVerify(() => !s.busy)
        const back = findChild(s.currentItem, "back")
        mouseClick(back)
        compare(s.depth, 2)
        tryVerify(() => !s.busy)
        mouseClick(findChild(s.currentItem, "back"))
        compare(s.depth, 1)
    }

    function test_alignEndKeepsTheHintInsideTheRow() {
        const row = createTemporaryObject(endRow, testCase)
        const b = findChild(row, "end")
        waitForRendering(row)
        compare(b.width, 600)
        const hint = b.hintWrapper
        compare(hint.x + hint.width, b.width)
        verify(hint.active)
        compare(hint.child, b.surface)
    }

    function test_floatingActionOverTheContent() {
        const o = createTemporaryObject(fab, testCase)
        const b = o.button
        compare(o.width - (b.x + b.width), 24)
        compare(o.height - (b.y + b.height), 24)
        compare(b.backgroundColor, ThemeHelpers.primaryContainer)
        compare(b.foregroundColor, ThemeHelpers.onPrimaryContainer)
        verify(!b.compact)
        mouseClick(b)
        compare(testCase.pressed, 1)
    }
}
}
