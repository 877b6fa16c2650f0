import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Halvex
import HalvexTest

Item {
    id: testCase
    width: 800
    height: 600

    property int editRequests: 0
    property var picked: []
    property var edits: []
    property var submits: []

    Component { id: controllerComponent; TextController {} }
    Component {
        id: fieldComponent
        FieldText {
            width: 360
            label: "Therapieart"
            onSuggestionSelected: (t) => testCase.picked.push(t)
            onEdited: (t) => testCase.edits.push(t)
            onSubmitted: (t) => testCase.submits.push(t)
        }
    }
    Component { id: catcherComponent; UrlCatcher {} }
    // A light card and a dark one: the light card names its text colour.
    Component {
        id: cardsComponent
        Item {
            property alias light: lightCard
            property alias dark: darkCard
            Rectangle { id: lightCard; width: 400; height: 100; color: ThemeHelpers.primaryContainer
                Surface.contentColor: ThemeHelpers.onPrimaryContainer }
            Rectangle { id: darkCard; y: 100; width: 400; height: 100; color: ThemeHelpers.secondaryColor
                Item { objectName: "inner"; width: 400; height: 100 } }
        }
    }
    Component {
        id: holderComponent
        Item {
            width: 360
            height: 120
            property alias field: inner
            FieldText { id: inner; width: 360; label: "E-Mail"; isEmail: true; readMode: true }
        }
    }


    TestCase {
        name: "FieldText"
        when: windowShown

        // No layout in the subtree is pending (positioners, layouts and views arrange their items when
        // polished): a click before that lands where an item stood before.
        function laidOut(item) {
            if (!item || isPolishScheduled(item)) return false
            for (let i = 0; i < item.children.length; ++i) if (!laidOut(item.children[i])) return false
            return true
        }

        function makeField(props) {
            return createTemporaryObject(fieldComponent, testCase, props)
        }

        function typeText(text) {
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }

        function init() {
            testCase.editRequests = 0
            testCase.picked = []
            testCase.edits = []
            testCase.submits = []
        }

        function test_validation_data() {
            const rejectAll = function(t) { return "Nicht erlaubt" }
            return [
                { tag: "empty optional skips the caller", value: "", required: false, validator: rejectAll, expected: "" },
                { tag: "blank required", value: "   ", required: true, expected: "Pflichtfeld" },
                { tag: "mail without dot", value: "lena@praxis", isEmail: true, expected: "Bitte eine gültige E-Mail-Adresse eingeben." },
                { tag: "mail with two at signs", value: "lena@@praxis.de", isEmail: true, expected: "Bitte eine gültige E-Mail-Adresse eingeben." },
                { tag: "mail trimmed", value: "  lena.wagner@praxis-nord.de ", isEmail: true, expected: "" },
                { tag: "built-in first, caller not run", value: "keine-mail", isEmail: true, validator: rejectAll, expected: "Bitte eine gültige E-Mail-Adresse eingeben." },
                { tag: "phone zero and six", value: "0301234", isPhone: true, expected: "" },
                { tag: "phone zero and five", value: "030123", isPhone: true, expected: "Bitte eine gültige Telefonnummer eingeben." },
                { tag: "phone international", value: "+49 30 1234-567", isPhone: true, expected: "" },
                { tag: "phone parenthesis first", value: "(030) 1234567", isPhone: true, expected: "Bitte eine gültige Telefonnummer eingeben." },
                { tag: "caller gets the untrimmed text", value: " 12 ", validator: function(t) { return t === " 12 " ? "Ungewöhnlich hohe Zahl an Terminen." : "" }, expected: "Ungewöhnlich hohe Zahl an Terminen." },
            ]
        }
        function test_validation(data) {
            const f = makeField({ initialValue: data.value, required: !!data.required, isEmail: !!data.isEmail,
                                  isPhone: !!data.isPhone, validator: data.validator || null })
            compare(f.validate(), data.expected === "")
            compare(f.errorText, data.expected)
            const message = findChild(f, "fieldError")
            compare(message.visible, data.expected !== "")
        }

        // A message from validate() goes as soon as the field holds a value its checks take, whether typed
        // or set by the program, in every form (not only in those that check a field once it is touched);
        // a still refused value keeps a message. The caller's own message is left to the caller.
        function test_aMessageGoesOnceTheValueIsTaken_data() {
            return [
                { tag: "typed mail", isEmail: true, refused: "info@physio", still: "info@physio-", taken: "info@physio-test.de", typed: true },
                { tag: "mail set by the program", isEmail: true, refused: "info@physio", still: "info@", taken: "info@physio-test.de" },
                { tag: "emptied phone", isPhone: true, refused: "abc", still: "ab", taken: "" },
                { tag: "required filled", required: true, refused: " ", still: "  ", taken: "Lena", typed: true },
                { tag: "caller's validator", validator: t => t.length > 3 ? "Höchstens 3 Zeichen" : "", refused: "12345", still: "1234", taken: "123" },
            ]
        }
        function test_aMessageGoesOnceTheValueIsTaken(data) {
            const c = createTemporaryObject(controllerComponent, testCase, { text: data.refused })
            const f = makeField({ controller: c, required: !!data.required, isEmail: !!data.isEmail,
                                  isPhone: !!data.isPhone, validator: data.validator || null })
            verify(!f.validate())
            verify(f.errorText !== "")
            // Still refused while typing towards a valid value: the message stays.
            c.text = data.still
            verify(f.errorText !== "", "still refused")
            if (data.typed) {
                f.input.selectAll()
                f.input.remove(0, f.input.length)
                f.input.forceActiveFocus()
                typeText(data.taken)
            } else {
                c.text = data.taken
            }
            compare(c.text, data.taken)
            compare(f.errorText, "")
            verify(!findChild(f, "fieldError").visible)
            // Taken, then refused again while typing: no message until the form checks again.
            c.text = data.refused
            compare(f.errorText, "")
        }
        // A field keeps the lines of its message free: a message of as many lines leaves its height as it
        // was, so nothing below it moves; a field without that room ends under its input.
        function test_theMessageLineIsKept() {
            const f = makeField({ isEmail: true, initialValue: "info@physio" })
            tryVerify(() => laidOut(f))
            const before = f.height
            verify(!f.validate())
            tryVerify(() => laidOut(f))
            compare(f.height, before)
            const box = findChild(f, "fieldBox")
            const message = findChild(f, "fieldError")
            verify(message.mapToItem(f, 0, message.height).y <= f.height, "message inside the field")
            verify(message.mapToItem(f, 0, 0).y >= box.height, "message under the input")
            // Two lines kept and a message of two lines, then the same field too narrow for it in two.
            const two = makeField({ errorLines: 2, width: 200, isEmail: true, initialValue: "info@physio" })
            tryVerify(() => laidOut(two))
            const twoBefore = two.height
            verify(!two.validate())
            tryVerify(() => laidOut(two))
            const twoLines = findChild(two, "fieldError")
            compare(twoLines.lineCount, 2)
            compare(two.height, twoBefore, "a message of two lines in a narrow field")
            two.width = 120
            tryVerify(() => laidOut(two))
            verify(twoLines.lineCount > 2)
            verify(two.height > twoBefore, "a longer message moves what follows")
            const bare = makeField({ errorLines: 0 })
            tryVerify(() => laidOut(bare))
            compare(bare.height, findChild(bare, "fieldBox").height)
        }
        function test_aMessageGivenByTheCallerStays() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "R-2025" })
            const f = makeField({ controller: c, errorText: "Diese Nummer ist vergeben." })
            c.text = "R-2026"
            compare(f.errorText, "Diese Nummer ist vergeben.")
        }

        function test_singleLineLineBreaks() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const f = makeField({ controller: c })
            // Typed or pasted: the line break vanishes.
            f.input.insert(0, "Hauptstraße 5\n12345 Berlin")
            compare(c.text, "Hauptstraße 512345 Berlin")
            compare(testCase.edits[testCase.edits.length - 1], "Hauptstraße 512345 Berlin")
            // Set by the program: one space, caret at the end.
            c.text = "Hauptstraße 5\r\n\n12345 Berlin"
            tryCompare(c, "text", "Hauptstraße 5 12345 Berlin")
            compare(f.input.text, "Hauptstraße 5 12345 Berlin")
            compare(f.input.cursorPosition, f.input.length)
            // A multi-line field keeps them.
            const m = makeField({ controller: createTemporaryObject(controllerComponent, testCase), multiline: true })
            m.input.insert(0, "Zeile eins\nZeile zwei")
            compare(m.controller.text, "Zeile eins\nZeile zwei")
        }

        // A controller given after creation (the page's model opened later) shows its text, in both inputs;
        // typing then goes to it, and back to none shows the field's own empty text.
        function test_controllerGivenLaterShowsItsText_data() {
            return [{ tag: "line", multiline: false }, { tag: "area", multiline: true }]
        }
        function test_controllerGivenLaterShowsItsText(data) {
            const f = makeField({ multiline: data.multiline })
            compare(f.input.text, "")
            const c = createTemporaryObject(controllerComponent, testCase, { text: "Entwurf vom Vortag" })
            f.controller = c
            compare(f.input.text, "Entwurf vom Vortag")
            f.input.insert(f.input.length, "!")
            compare(c.text, "Entwurf vom Vortag!")
            failOnWarning(/TypeError/)
            f.controller = null
            compare(f.input.text, "")
            wait(0)
        }

        function test_highlightWhenEmpty() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "  " })
            const f = makeField({ controller: c, highlightWhenEmpty: true })
            verify(f.showsHighlight)
            compare(findChild(f, "underline").color, ThemeHelpers.error)
            compare(findChild(f, "underline").height, 2)
            c.text = "Lena"
            verify(!f.showsHighlight)
            compare(findChild(f, "underline").color, ThemeHelpers.secondaryColor)
        }

        function test_suggestionsWithKeys() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const f = makeField({ controller: c, suggestions: ["Krankengymnastik", "KG am Gerät", "Manuelle Therapie"] })
            f.focusInput()
            tryVerify(() => f.inputHasFocus)
            keyClick("k")
            tryVerify(() => f.suggestionsShown)
            compare(f.filteredSuggestions, ["Krankengymnastik", "KG am Gerät"])
            compare(f.highlightIndex, 0)
            keyClick(Qt.Key_Up)  // wraps to the last row
            compare(f.highlightIndex, 1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(f.highlightIndex, 1)
            keyClick(Qt.Key_Return)
            compare(c.text, "KG am Gerät")
            compare(testCase.picked, ["KG am Gerät"])
            compare(testCase.edits.filter(e => e === "KG am Gerät").length, 1)
            compare(testCase.submits, [])
            verify(!f.suggestionsShown)
            tryVerify(() => !f.inputHasFocus)
            wait(50)
            verify(!f.suggestionsShown)

            // Only the start matches, in any case; an emptied field shows nothing.
            f.focusInput()
            c.text = "THERAPIE"
            wait(20)
            verify(!f.suggestionsShown)
            c.text = "mA"
            tryVerify(() => f.suggestionsShown)
            compare(f.filteredSuggestions, ["Manuelle Therapie"])
            c.text = ""
            tryVerify(() => !f.suggestionsShown)
        }

        function test_escapeClosesTheListAndKeysPassWithoutIt() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const f = makeField({ controller: c, suggestions: ["Massage", "Manuelle Therapie"] })
            f.focusInput()
            typeText("ma")
            tryVerify(() => f.suggestionsShown)
            keyClick(Qt.Key_Escape)
            verify(!f.suggestionsShown)
            verify(f.inputHasFocus)
            compare(c.text, "ma")
            // Without the list: Enter submits, arrows move the caret.
            keyClick(Qt.Key_Left)
            compare(f.input.cursorPosition, 1)
            keyClick(Qt.Key_Return)
            compare(testCase.submits, ["ma"])
        }

        function test_clickOnARowIsNotLostToTheFocusChange() {
            const c = createTemporaryObject(controllerComponent, testCase)
            const f = makeField({ controller: c, suggestions: ["Lymphdrainage", "Lymphdrainage 60 Min."] })
            f.focusInput()
            typeText("ly")
            tryVerify(() => f.suggestionsShown)
            const row = findChild(f.suggestionList, "suggestion_1")
            verify(row)
            mouseClick(row)
            compare(c.text, "Lymphdrainage 60 Min.")
            compare(testCase.picked, ["Lymphdrainage 60 Min."])
            verify(!f.suggestionsShown)
        }

        function test_readPresentationEmptyAndEditSwitch() {
            const f = makeField({ readMode: true })
            compare(findChild(f, "selectableValue").text, "-")
            compare(findChild(f, "addHint"), null)

            const e = makeField({ readMode: true, editRequestAction: function() { testCase.editRequests++; e.readMode = false } })
            verify(findChild(e, "addHint").visible)
            mouseClick(findChild(e, "readValue"))
            tryCompare(testCase, "editRequests", 1)
            tryVerify(() => e.inputHasFocus)
        }

        // Each presentation is made only while shown, the contact menu only when first opened; the
        // text carries over from one to the other.
        function test_onlyTheShownPresentationIsMade() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "+49 30 1234-567" })
            const f = makeField({ controller: c, readMode: true, isPhone: true, noticeText: "" })
            compare(f.input, null)
            compare(findChild(f, "fieldBox"), null)
            compare(findChild(f, "noticeIcon"), null)
            compare(f.contactMenu, null)
            compare(f.suggestionList, null)
            verify(findChild(f, "readLabel"))
            f.noticeText = "Nicht geprüft"
            verify(findChild(f, "noticeIcon").visible)
            f.readMode = false
            compare(f.input.text, "+49 30 1234-567")
            tryVerify(() => findChild(f, "readLabel") === null, 10000, "the read presentation goes")
            c.text = "0170 1234567"
            compare(f.input.text, "0170 1234567")
            f.readMode = true
            compare(f.input, null)
            compare(findChild(f, "contactValue").text, "0170 1234567")
        }

        function test_doubleTapOnAFilledValueEdits() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "Knie links, Zustand nach OP" })
            const f = makeField({ controller: c, readMode: true, editRequestAction: function() { testCase.editRequests++; f.readMode = false } })
            const value = findChild(f, "readValue")
            mouseClick(value)
            wait(1000)  // longer than a double-click interval
            compare(testCase.editRequests, 0)
            mouseDoubleClickSequence(value)
            tryCompare(testCase, "editRequests", 1)
            tryVerify(() => f.inputHasFocus)
            compare(f.input.text, "Knie links, Zustand nach OP")
        }

        function test_phoneMenuOpensSafeLinks() {
            const catcher = createTemporaryObject(catcherComponent, testCase)
            const c = createTemporaryObject(controllerComponent, testCase, { text: "+49 30 1234-567" })
            const f = makeField({ controller: c, readMode: true, isPhone: true, label: "Telefon" })
            mouseClick(findChild(f, "readValue"))
            tryVerify(() => f.contactMenu && f.contactMenu.opened && laidOut(f.contactMenu.contentItem))
            compare(f.contactMenu.count, 3)
            mouseClick(f.contactMenu.itemAt(1))  // Anrufen
            tryCompare(catcher.urls, "length", 1)
            compare(catcher.urls[0], "tel:+49 30 1234-567")
            mouseClick(findChild(f, "readValue"))
            tryVerify(() => f.contactMenu && f.contactMenu.opened && laidOut(f.contactMenu.contentItem))
            mouseClick(f.contactMenu.itemAt(2))  // Whatsapp
            tryCompare(catcher.urls, "length", 2)
            compare(catcher.urls[1], "https://wa.me/+49301234567")
        }

        // The menu opens under the value it acts on, at the tapped x, on a raised surface of its own.
        function test_contactMenuStandsBelowTheValue() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "+49 151 2345 6789" })
            const f = makeField({ controller: c, readMode: true, isPhone: true, label: "Telefon", y: 100 })
            const value = findChild(f, "readValue")
            mouseClick(value, 60, value.height / 2)
            tryVerify(() => f.contactMenu && f.contactMenu.opened && laidOut(f.contactMenu.contentItem))
            const menu = f.contactMenu.background.mapToItem(testCase, 0, 0)
            const valueBottom = value.mapToItem(testCase, 0, value.height).y
            verify(menu.y >= valueBottom, "menu top " + menu.y + " over the value (bottom " + valueBottom + ")")
            fuzzyCompare(menu.x, value.mapToItem(testCase, 60, 0).x, 1)
            const card = findChild(f.contactMenu.background, "menuCard")
            compare(card.border.width, 1)
            verify(card.layer.enabled || findChild(f.contactMenu.background, "menuShadow").visible)
            f.contactMenu.close()
        }

        function test_mailMenuAndCopyToast() {
            const catcher = createTemporaryObject(catcherComponent, testCase)
            ToastOverlayModel.clear()
            const c = createTemporaryObject(controllerComponent, testCase, { text: "lena@praxis.de?subject=Hallo&body=x" })
            const f = makeField({ controller: c, readMode: true, isEmail: true, label: "E-Mail" })
            mouseClick(findChild(f, "readValue"))
            tryVerify(() => f.contactMenu && f.contactMenu.opened && laidOut(f.contactMenu.contentItem))
            compare(f.contactMenu.count, 2)
            mouseClick(f.contactMenu.itemAt(1))  // Externes E-Mail-Programm
            tryCompare(catcher.urls, "length", 1)
            compare(catcher.urls[0], "mailto:lena@praxis.de%3Fsubject=Hallo&body=x")

            mouseClick(findChild(f, "readValue"))
            tryVerify(() => f.contactMenu && f.contactMenu.opened && laidOut(f.contactMenu.contentItem))
            mouseClick(f.contactMenu.itemAt(0))  // Kopieren
            compare(catcher.clipboardText(), "lena@praxis.de?subject=Hallo&body=x")
            tryCompare(ToastOverlayModel, "count", 1)
        }

        // Each entry's icon and text lie inside the menu, and the menu inside the window, also when the
        // field stands at the window's right edge.
        function test_the_mail_menu_holds_its_longest_entry_inside_the_window() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "lena.wagner@example.de" })
            const f = makeField({ controller: c, readMode: true, isEmail: true, label: "E-Mail", width: 260 })
            f.x = testCase.width - f.width
            const value = findChild(f, "readValue")
            mouseClick(value, value.width - 4, value.height / 2)
            tryVerify(() => f.contactMenu && f.contactMenu.opened); wait(50)
            const menu = f.contactMenu
            const box = menu.background.mapToItem(null, 0, 0)
            verify(box.x >= 0 && box.x + menu.background.width <= testCase.Window.width,
                   "menu " + box.x + "+" + menu.background.width + " outside the window " + testCase.Window.width)
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                const row = item.contentItem
                verify(item.leftPadding + row.implicitWidth + item.rightPadding <= item.width + 0.5,
                       "entry " + i + " needs " + (item.leftPadding + row.implicitWidth + item.rightPadding) + ", has " + item.width)
            }
            menu.close()
        }

        // The hint of the focused empty field begins after the caret, never under it.
        function test_the_hint_begins_after_the_caret() {
            const c = createTemporaryObject(controllerComponent, testCase, { text: "" })
            const f = makeField({ controller: c, label: "Titel", hint: "z. B. Team-Besprechung", width: 300 })
            f.focusInput()
            const input = findChild(f, "fieldInput")
            tryVerify(() => input.activeFocus)
            const byText = it => {
                if (it.text === "z. B. Team-Besprechung" && it !== f) return it
                for (let i = 0; i < it.children.length; ++i) { const r = byText(it.children[i]); if (r) return r }
                return null
            }
            const hint = byText(f)
            tryVerify(() => hint.visible)
            const caretRight = input.mapToItem(null, input.cursorRectangle.x + 2, 0).x
            const hintLeft = hint.mapToItem(null, 0, 0).x
            verify(hintLeft >= caretRight + 2, "hint at " + hintLeft + ", caret ends at " + caretRight)
        }

        function test_copyThenLeaveWithin100msShowsNoToast() {
            ToastOverlayModel.clear()
            const holder = createTemporaryObject(holderComponent, testCase)
            holder.field.controller = createTemporaryObject(controllerComponent, testCase, { text: "lena@praxis.de" })
            mouseClick(findChild(holder.field, "readValue"))
            tryVerify(() => holder.field.contactMenu && holder.field.contactMenu.opened)
            mouseClick(holder.field.contactMenu.itemAt(0))
            holder.destroy()
            wait(250)
            compare(ToastOverlayModel.count, 0)
        }

        // Input text, label and read value take the colour of the surface the field stands on.
        function test_textColourFollowsTheSurface_data() {
            return [
                { tag: "edit", readMode: false, parts: ["fieldInput", "fieldLabel"] },
                { tag: "read", readMode: true, parts: ["selectableValue", "readLabel"] },
            ]
        }
        function test_textColourFollowsTheSurface(data) {
            const cards = createTemporaryObject(cardsComponent, testCase)
            const f = makeField({ readMode: data.readMode, initialValue: "Wert" })
            const colours = () => data.parts.map(name => String(findChild(f, name).color))
            const all = (c) => data.parts.map(() => String(c))

            // On the dark canvas and on a dark card without a colour of its own: the light on-surface colour.
            compare(colours(), all(ThemeHelpers.onSurface))
            f.parent = findChild(cards.dark, "inner")
            compare(colours(), all(ThemeHelpers.onSurface))
            f.parent = cards.light
            compare(colours(), all(ThemeHelpers.onPrimaryContainer))
            // A card that changes its colour takes its fields along; a given textColor wins.
            cards.light.Surface.contentColor = "#123456"
            compare(colours(), all("#123456"))
            if (!data.readMode) {
                f.textColor = ThemeHelpers.error
                compare(colours(), all(ThemeHelpers.error))
            }
            verify(ThemeHelpers.onSurface !== ThemeHelpers.onPrimaryContainer)
        }

        function test_requiredLabel() {
            const f = makeField({ required: true, label: "Nachname" })
            const label = findChild(f, "fieldLabel")
            verify(label.asteriskTooltip.visible)
            compare(label.asteriskTooltip.message, "Pflichtfeld")
            compare(label.asteriskTooltip.waitMs, 300)
            const plain = makeField({ label: "Vorname" })
            // Not required: no asterisk and no tooltip made.
            compare(findChild(plain, "fieldLabel").asteriskTooltip, null)
        }

        function test_aLongLabelStaysInTheField_data() {
            return [{ tag: "plain", required: false }, { tag: "required", required: true }]
        }
        function test_aLongLabelStaysInTheField(data) {
            const f = makeField({ width: 200, required: data.required,
                                  label: "Verfügbarkeit (z. B. Jeden Mittwoch und Freitag ab 17 Uhr)" })
            const label = findChild(f, "fieldLabel")
            verify(label.width <= f.width, "label " + label.width + " wider than the field " + f.width)
            verify(label.labelItem.truncated)
            // A short label keeps its own width.
            f.label = "Titel"
            verify(!label.labelItem.truncated)
            compare(label.labelItem.width, label.labelItem.implicitWidth)
        }
    }
}
