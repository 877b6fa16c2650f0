import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 800
    height: 600

    Component { id: section; Section { width: 300; Rectangle { objectName: "child"; width: 10; height: 40 } } }
    Component { id: sectionWithField; Section { width: 300; FieldText { objectName: "field"; width: 280; label: "Versicherung" } } }
    Component { id: readField; SectionReadField { width: 300; label: "Telefon" } }
    Component { id: input; TextInput { width: 100; height: 20 } }
    Component { id: catcher; UrlCatcher {} }
    Component { id: bodyMedium; TextBodyMedium { width: 200 } }
    Component { id: emptyList; TextEmptyList { width: 300; message: "Keine Einträge" } }
    Component { id: emptyOnPrimary; TextEmptyListOnPrimary { width: 300; message: "Keine Einträge" } }
    Component { id: frame; SystemUiOverlayThemed { width: 300; height: 300 } }
    Component { id: progress; WizardProgressBar { width: 300; label: "Schritt 1 von 4" } }
    Component {
        id: narrowTabs
        DetailTabBar {
            width: 360
            screenWidth: 800
            tabs: ["Übersicht", "Rezepte", "Termine", "Berichte", "Beschwerden", "Dokumente", "Nachrichten"]
                  .map(l => ({ label: l, icon: 0xE88E }))
        }
    }
    Component { id: tabSelection; TabSelection { count: 7; key: "narrow-test" } }
    Component { id: step; WizardStepShell { width: 400; eyebrow: "Rechtliches"; title: "Bedingungen" } }
    Component { id: choiceCard; WizardChoiceCard { width: 300; title: "Sie" } }
    Component { id: floating; ToolbarFloating { width: 800; Item { height: 40 } } }
    Component { id: tabLayout; TabBarBlurredLayout { width: 600; height: 400 } }
    Component { id: page; Item {} }
    Component { id: bar; BarBlurred { width: 300; barHeight: 40 } }
    Component { id: heightXXS; HeightXXS {} }
    Component { id: heightXS; HeightXS {} }
    Component { id: iconM; IconM { codePoint: Icons.Info } }
    Component { id: iconL; IconL { codePoint: Icons.Info } }
    Component { id: paddingTopL; PaddingTopL { Rectangle { objectName: "padded"; width: 50; height: 10 } } }
    Component { id: safeArea; VamorSafeArea { width: 300; height: 200; insetLeft: 10; insetTop: 20; insetRight: 5; Item { objectName: "safe" } } }

    TestCase {
        name: "LayoutViews"
        when: windowShown

        function surfaceOf(item) { return findChild(item, "sectionSurface") }

        function test_sectionCorners() {
            const s = createTemporaryObject(section, root, { roundTop: true, roundBottom: false, roundRight: false })
            const surface = surfaceOf(s)
            compare([surface.topLeftRadius, surface.topRightRadius, surface.bottomLeftRadius, surface.bottomRightRadius], [32, 0, 0, 0])
            const small = createTemporaryObject(section, root, { cornerSize: 2 })
            compare(surfaceOf(small).bottomRightRadius, 16)
        }

        function test_sectionAlpha_data() {
            return [
                { tag: "default dark teal", props: {}, alpha: 150 },
                { tag: "own colour", props: { color: "#224466" }, alpha: 215 },
                { tag: "light surface", props: { darkSurface: false }, alpha: 215 },
                { tag: "explicit alpha", props: { color: "#224466", alpha: 90 }, alpha: 90 },
                { tag: "not blurred", props: { blurred: false }, alpha: 255 },
            ]
        }
        function test_sectionAlpha(data) {
            const s = createTemporaryObject(section, root, data.props)
            compare(Math.round(surfaceOf(s).color.a * 255), data.alpha)
            compare(surfaceOf(s).blurRadius, data.props.blurred === false ? 0 : 6)
        }

        function test_sectionHeaderColours() {
            const light = createTemporaryObject(section, root, { title: "Abrechnung", subtitle: "März", color: "#FFE082" })
            const lightTitle = findChild(light, "sectionTitle")
            compare(lightTitle.color, ThemeHelpers.onPrimaryContainer)
            compare(lightTitle.font.weight, Font.Normal)
            compare(findChild(light, "sectionSubtitle").color, ThemeHelpers.onPrimaryContainer)
            const dark = createTemporaryObject(section, root, { title: "Abrechnung", subtitle: "März", color: "#0D3B36" })
            compare(findChild(dark, "sectionTitle").color, ThemeHelpers.onPrimary)
            compare(findChild(dark, "sectionTitle").font.weight, Font.Medium)
            fuzzyCompare(findChild(dark, "sectionSubtitle").color.a, 0.85, 0.01)
        }

        // Inputs without a colour of their own take the card's text colour, also after it switches.
        function test_sectionContentColourFollowsTheCard() {
            const s = createTemporaryObject(sectionWithField, root)
            const field = findChild(s, "field")
            compare(field.contentColor, ThemeHelpers.onPrimary)
            s.darkSurface = false
            compare(field.contentColor, ThemeHelpers.onPrimaryContainer)
            s.color = "#0D3B36"
            compare(field.contentColor, ThemeHelpers.onPrimary)
        }

        function test_sectionCounterAndTitle() {
            const none = createTemporaryObject(section, root, { title: "Termine", counter: 0 })
            verify(!findChild(none, "sectionCounter").visible)
            const twelve = createTemporaryObject(section, root, { title: "Termine", counter: 12 })
            const badge = findChild(twelve, "sectionCounter")
            verify(badge.visible)
            verify(badge.width > 20)
            // Without a title the child stands alone at the top.
            const plain = createTemporaryObject(section, root)
            verify(!findChild(plain, "sectionHeader").visible)
            compare(findChild(plain, "child").mapToItem(plain, 0, 0).y, 0)
        }

        function test_readFieldPlaceholderAndFocus() {
            const target = createTemporaryObject(input, root)
            let taps = 0
            const f = createTemporaryObject(readField, root, { value: "   ", tapAction: () => ++taps, focusTarget: target })
            verify(findChild(f, "readFieldPlaceholder").visible)
            compare(findChild(f, "readFieldValue"), null)
            mouseClick(f)
            compare(taps, 1)
            verify(!target.activeFocus)
            tryVerify(() => target.activeFocus, 10000)
            const filled = createTemporaryObject(readField, root, { value: "0170 1234567", tapAction: () => ++taps })
            verify(findChild(filled, "readFieldValue").visible)
            mouseClick(filled)
            compare(taps, 1)
        }

        // A filled value is a plain text until the pointer comes over it; then a text edit in its place
        // that looks the same, selects by mouse and copies.
        function test_readFieldValueSelectsAndCopies() {
            const clipboard = createTemporaryObject(catcher, root)
            const f = createTemporaryObject(readField, root, { value: "Musterstraße 12, 10115 Berlin" })
            const value = findChild(f, "readFieldValue")
            verify(!value.selectable)
            compare(findChild(f, "readOnlyTextEdit"), null)
            waitForRendering(f)
            const before = grabImage(f)
            mouseMove(value, 2, value.height / 2)
            tryVerify(() => value.selectable)
            const edit = findChild(f, "readOnlyTextEdit")
            verify(edit.visible)
            compare(value.implicitHeight, edit.implicitHeight)
            waitForRendering(f)
            verify(grabImage(f).equals(before), "the text edit draws like the text it replaces")
            mouseDrag(edit, 1, edit.height / 2, edit.width, 0)
            compare(value.selectedText, "Musterstraße 12, 10115 Berlin")
            keySequence(StandardKey.Copy)
            compare(clipboard.clipboardText(), "Musterstraße 12, 10115 Berlin")
            // A value that may be markup gets its text edit at once.
            const marked = createTemporaryObject(readField, root, { value: "<b>fett</b>" })
            verify(findChild(marked, "readFieldValue").selectable)
        }

        function test_textStyles() {
            const longText = "Eine sehr lange Bemerkung zur Verordnung, die nicht in eine Zeile passt und umbricht."
            const one = createTemporaryObject(bodyMedium, root, { text: longText, maxLines: 1 })
            verify(one.truncated)
            compare(one.lineCount, 1)
            const all = createTemporaryObject(bodyMedium, root, { text: longText })
            verify(!all.truncated)
            verify(all.lineCount > 1)
            // A colour wins over the container colour; the flag keeps the style's size and weight.
            const coloured = createTemporaryObject(bodyMedium, root, { text: "x", onPrimaryContainer: true, color: "#FF0000" })
            compare(coloured.color, Qt.color("#FF0000"))
            compare(coloured.font.pixelSize, ThemeHelpers.bodyMediumOnPrimaryContainer.pixelSize)
            const container = createTemporaryObject(bodyMedium, root, { text: "x", onPrimaryContainer: true })
            compare(container.color, ThemeHelpers.onPrimaryContainer)
            // A line through a coloured text is drawn in that colour (the text's own).
            const struck = createTemporaryObject(bodyMedium, root, { text: "x", strikeThrough: true, color: "#FF0000" })
            verify(struck.font.strikeout)
            compare(struck.color, Qt.color("#FF0000"))
        }

        function test_emptyListColours() {
            compare(findChild(createTemporaryObject(emptyList, root), "emptyListMessage").color, ThemeHelpers.onPrimaryContainer)
            compare(findChild(createTemporaryObject(emptyOnPrimary, root), "emptyListMessage").color, ThemeHelpers.onPrimary)
        }

        function test_boxesAndIcons() {
            compare(createTemporaryObject(heightXXS, root).height, 2)
            compare(createTemporaryObject(heightXS, root).height, 4)
            const m = createTemporaryObject(iconM, root)
            compare(m.width, 16)
            compare(m.color, ThemeHelpers.onPrimary)
            compare(createTemporaryObject(iconL, root).width, 24)
            const padded = createTemporaryObject(paddingTopL, root)
            compare(padded.height, 34)
            compare(findChild(padded, "padded").mapToItem(padded, 0, 0).y, 24)
            const safe = createTemporaryObject(safeArea, root)
            const child = findChild(safe, "safe").parent
            compare([child.x, child.y, child.width, child.height], [10, 20, 285, 180])
            safe.keepTop = false
            compare([child.y, child.height], [0, 200])
            compare(VamorSize.xxxs, 2)
            compare(VamorSize.xxl, 44)
            compare(VamorBorderRadius.l, 24)
        }

        function test_pageFrame() {
            const f = createTemporaryObject(frame, root, { backgroundImage: "assets/images/background/therapist_male.webp" })
            compare(f.color, ThemeHelpers.secondaryColor)
            verify(!findChild(f, "pageBackgroundImage").visible)
            f.showBackgroundImage = true
            const image = findChild(f, "pageBackgroundImage")
            verify(image.visible)
            verify(image.loaded)
            compare(image.opacity, 0.5)
            compare(image.y, 48)
        }

        function test_barColour() {
            const b = createTemporaryObject(bar, root, { color: "#64C832", darken: true, alpha: 230 })
            const c = findChild(b, "barSurface").color
            compare(Math.round(c.a * 255), 230)
            compare(Math.round(c.r * 255), 90)
            compare(findChild(b, "barSurface").blurRadius, 4)
            b.transparent = true
            compare(findChild(b, "barSurface").color.a, 0)
        }

        // The software renderer blurs in the bar's own surface: the shader effect, which compiles its
        // shaders when it is made, is not built at all.
        function test_barBuildsNoBlurEffectUnderTheSoftwareRenderer() {
            const backdrop = createTemporaryObject(page, root, { width: 300, height: 200 })
            const b = createTemporaryObject(bar, root, { backdrop: backdrop })
            waitForRendering(b)
            compare(b.GraphicsInfo.api, GraphicsInfo.Software)
            compare(findChild(b, "barBlurBehind").item, null)
            compare(findChild(b, "barSurface").blurRadius, 4)
        }

        function test_floatingToolbarMargins_data() {
            return [{ tag: "900", screen: 900, margin: 128 }, { tag: "600", screen: 600, margin: 64 }, { tag: "400", screen: 400, margin: 16 }]
        }
        function test_floatingToolbarMargins(data) {
            const t = createTemporaryObject(floating, root, { screenWidth: data.screen })
            compare(findChild(t, "floatingBar").x, data.margin)
        }

        function test_tabbedLayout() {
            const one = createTemporaryObject(tabLayout, root, { tabs: [{ label: "Alle" }], tabViews: [page] })
            verify(!one.showTabBar)
            compare(one.spaceBelowTabs, 16)
            verify(!findChild(one, "tabLayoutCard").rounded)
            const three = createTemporaryObject(tabLayout, root, { tabs: [{ label: "A" }, { label: "B" }, { label: "C" }],
                                                                   tabViews: [page, page, page], initialTabIndex: 1 })
            compare(three.tabSelection.index, 1)
            three.tabSelection.select(2)
            // Another number of tabs starts a fresh selection.
            three.tabs = [{ label: "A" }, { label: "B" }]
            three.tabViews = [page, page]
            compare(three.tabSelection.index, 1)
        }

        function test_tabbedLayoutOpensTheRequestedHelpTab() {
            HelpTabRequest.requestTab("nachrichten", "vorlagen")
            const keys = ["posteingang", "vorlagen", "versand"]
            const tabs = [{ label: "Posteingang" }, { label: "Vorlagen" }, { label: "Versand" }]
            const asked = createTemporaryObject(tabLayout, root, { tabs: tabs, tabViews: [page, page, page], initialTabIndex: 2,
                                                                   helpScreenKey: "nachrichten", helpTabKeys: keys })
            compare(asked.tabSelection.index, 1)
            const other = createTemporaryObject(tabLayout, root, { tabs: tabs, tabViews: [page, page, page], initialTabIndex: 2,
                                                                   helpScreenKey: "praxis", helpTabKeys: keys })
            compare(other.tabSelection.index, 2)
            HelpTabRequest.clear()
        }

        function test_wizardProgress() {
            const p = createTemporaryObject(progress, root, { fraction: 1.4 })
            tryCompare(p, "shownFraction", 1)
            p.fraction = -0.2
            tryCompare(p, "shownFraction", 0)
            p.fraction = 0.3
            tryCompare(p, "shownFraction", 0.3)
            // Animated, not set at once: the shown value starts where it was and arrives later.
            p.fraction = 0.5
            compare(p.shownFraction, 0.3)
            tryCompare(p, "shownFraction", 0.5)
        }

        function test_aNarrowTabRowShowsThatItScrollsAndTakesTheWheel() {
            const bar = createTemporaryObject(narrowTabs, root)
            const back = findChild(bar, "tabScrollBack"), on = findChild(bar, "tabScrollOn")
            verify(bar.scrolls)
            verify(!back.visible)
            tryVerify(() => on.visible)
            // The ordinary (vertical) wheel scrolls the row sideways.
            mouseWheel(bar, 100, 36, 0, -120)
            tryVerify(() => back.visible)
            for (let i = 0; i < 20; ++i) mouseWheel(bar, 100, 36, 0, -120)
            tryVerify(() => !on.visible)
            verify(back.visible)
            // A tap still reaches the tab under the pointer.
            let tapped = -1
            bar.tabTapped.connect(i => tapped = i)
            mouseClick(bar, bar.width - 100, 36)
            verify(tapped >= 4)
        }

        // The selected tab is scrolled into view, clear of the arrows at the edges: the last one
        // (a page opened on its last tab) and, back again, the first.
        function test_theSelectedTabOfANarrowRowIsShownWhole() {
            const selection = createTemporaryObject(tabSelection, root)
            const bar = createTemporaryObject(narrowTabs, root, { selection: selection })
            tryVerify(() => findChild(bar, "tabScrollOn").visible)
            const whole = index => {
                const tab = findChild(bar, "detailTab" + index)
                const left = tab.mapToItem(bar, 0, 0).x, right = left + tab.width
                const back = findChild(bar, "tabScrollBack"), on = findChild(bar, "tabScrollOn")
                return left >= (back.visible ? back.width : 0) - 0.5 && right <= bar.width - (on.visible ? on.width : 0) + 0.5
            }
            verify(!whole(6))
            selection.select(6)
            tryVerify(() => whole(6), 10000, "the last tab lies under the arrow")
            selection.select(0)
            tryVerify(() => whole(0), 10000, "the first tab lies under the arrow")
        }

        function test_wizardStepAndCard() {
            const eyebrow = findChild(createTemporaryObject(step, root), "wizardEyebrow")
            compare(eyebrow.text, "RECHTLICHES")
            // Spaced capitals in the style's own family, not a fallback face.
            compare(eyebrow.font.family, ThemeHelpers.styledFont(ThemeHelpers.bodySmall, Font.Bold).family)
            fuzzyCompare(eyebrow.font.letterSpacing, 0.8, 0.01)
            const c = createTemporaryObject(choiceCard, root)
            const surface = findChild(c, "choiceCardSurface")
            compare(surface.border.width, 1.5)
            let taps = 0
            c.tapAction = () => ++taps
            mouseClick(c)
            compare(taps, 1)
            c.selected = true
            compare(surface.border.width, 1.5)
            tryCompare(surface.border, "width", 2)
        }
    }
}
