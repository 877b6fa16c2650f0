import QtQuick
import QtTest
import Halvex
import HalvexTest

// The practice screen over the sample practice: the tabs by role, rights and room management with their
// badges, the help request, the settings tab's two columns from 900, the amount fields, the
// drop-downs that write the current choice again and the questionnaire PIN card.
Item {
    id: root
    width: 1300
    height: 900

    TestOffice { id: samples }
    Component { id: screenComponent; OfficeScreen { anchors.fill: parent; viewModel: null } }
    Component { id: settingsComponent; OfficeSettingsTab { height: 800 } }
    Component { id: practiceComponent; PracticeSettingsSection { width: 900 } }
    Component { id: appointmentComponent; AppointmentSettingsSection { width: 900 } }
    Component { id: pinComponent; QuestionnairePinSection { width: 500 } }

    TestCase {
        name: "OfficeScreen"
        when: windowShown

        function cleanup() {
            root.width = 1300
            root.height = 900
        }

        // No layout in the subtree is pending (positioners, layouts and views arrange their items when
        // polished): a click before that lands where an item stood before.
        function laidOut(item) {
            if (!item || isPolishScheduled(item)) return false
            for (let i = 0; i < item.children.length; ++i) if (!laidOut(item.children[i])) return false
            return true
        }

        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            screen.viewModel = samples.create(kind, screen)
            waitForRendering(screen)
            return screen
        }
        function labels(screen) { return screen.tabList.map(t => t.label) }
        function selection(screen) { return findChild(screen, "officeTabs").tabSelection }
        function tabBadge(screen, index) {
            const tab = findChild(screen, "detailTab" + index)
            const badge = tab ? findChild(tab, "tabBadge") : null
            return badge && badge.visible ? badge.badge.count : 0
        }

        function test_tabsByRoleRightsAndRooms_data() {
            return [
                { tag: "admin with rooms", kind: "admin", role: "admin", labels: ["Stammdaten", "Räume",
                  "Berufsgenossenschaften", "Benutzer und Geräte", "Dokumente", "Leistungen", "Historie", "Einstellungen"] },
                { tag: "admin without rooms", kind: "admin-pin", role: "admin", labels: ["Stammdaten",
                  "Berufsgenossenschaften", "Benutzer und Geräte", "Dokumente", "Leistungen", "Historie", "Einstellungen"] },
                { tag: "receptionist", kind: "admin", role: "receptionist",
                  labels: ["Stammdaten", "Räume", "Dokumente", "Leistungen", "Historie"] },
                { tag: "therapist", kind: "admin", role: "therapist", labels: ["Stammdaten", "Räume", "Dokumente", "Leistungen"] },
            ]
        }
        function test_tabsByRoleRightsAndRooms(data) {
            const screen = open(data.kind)
            samples.setAccess(screen.viewModel, data.role)
            waitForRendering(screen)
            compare(labels(screen), data.labels)
            compare(screen.tabKeys.length, data.labels.length)
            for (let i = 0; i < data.labels.length; ++i) {
                const tab = findChild(screen, "detailTab" + i)
                verify(tab, "tab " + i)
                compare(tab.modelData.label, data.labels[i])
            }
        }

        // Each tab's page stands at its key's place.
        function test_eachTabHoldsTheContentOfItsKey_data() {
            return [
                { tag: "admin", role: "admin" },
                { tag: "receptionist", role: "receptionist" },
            ]
        }
        // "Bearbeiten" floats as a filled button (its own opaque ground over the details, not bare
        // text over their lines and pills), and the details scroll clear of it at their end.
        function test_theFloatingEditButtonIsFilledAndTheDetailsScrollClearOfIt() {
            const screen = open("admin")
            const tab = findChild(screen, "officeMasterDataTab")
            const button = findChild(tab, "officeEditButton")
            verify(button && button.visible)
            verify(button.surface !== undefined, "a filled button")
            compare(button.surface.fill.a, 1)
            const flick = tab.children[0]
            flick.contentY = Math.max(0, flick.contentHeight - flick.height)
            const details = findChild(tab, "officeDetailsSection")
            const detailsBottom = details.mapToItem(tab, 0, details.height).y
            verify(detailsBottom <= button.y, "details end at " + detailsBottom + ", the button begins at " + button.y)
        }

        // In a small window, before anything is scrolled, the floating "Bearbeiten" lies over none of
        // the details: not over the sender domain's status pill, nor over anything else shown.
        function test_theFloatingEditButtonCoversNothingAtRestInASmallWindow() {
            root.width = 800
            root.height = 600
            const screen = open("admin")
            const tab = findChild(screen, "officeMasterDataTab")
            const button = findChild(tab, "officeEditButton")
            const flick = tab.children[0]
            const pill = findChild(tab, "officeEmailDomainPill")
            verify(button && button.visible && flick && pill)
            tryVerify(() => laidOut(tab))
            compare(flick.contentY, 0)
            const b = button.mapToItem(tab, 0, 0)
            // What the details show of the pill: the part inside their scroll area.
            const p = pill.mapToItem(tab, 0, 0)
            const f = flick.mapToItem(tab, 0, 0)
            const shownTop = Math.max(p.y, f.y), shownBottom = Math.min(p.y + pill.height, f.y + flick.height)
            const overlaps = shownBottom > shownTop && p.x < b.x + button.width && p.x + pill.width > b.x
                             && shownTop < b.y + button.height && shownBottom > b.y
            verify(!overlaps, "the pill at " + p.x + "," + p.y + " under the button at " + b.x + "," + b.y)
            verify(f.y + flick.height <= b.y, "the details end at " + (f.y + flick.height) + ", the button begins at " + b.y)
        }

        function test_eachTabHoldsTheContentOfItsKey(data) {
            const screen = open("admin")
            samples.setAccess(screen.viewModel, data.role)
            const pages = { stammdaten: "officeMasterDataTab", raeume: "roomsScreen", berufsgenossenschaften: "accidentInsurersScreen",
                            dokumente: "practiceFormsTabs", leistungen: "leistungenScreen",
                            einstellungen: "officeSettingsTab" }
            // The tabs of the new rights are made with the next frames.
            tryVerify(() => screen.tabKeys.every(k => findChild(screen, pages[k] || "officeTab_" + k)), 5000, "every tab's page is made")
            for (let i = 0; i < screen.tabKeys.length; ++i) {
                const key = screen.tabKeys[i]
                const page = findChild(screen, pages[key] || "officeTab_" + key)
                verify(page, key)
                compare(page.parent.parent.index, i, key)
            }
            verify(findChild(findChild(screen, "officeMasterDataTab"), "meetingsSection"))
            verify(findChild(findChild(screen, "officeMasterDataTab"), "officeDetailsSection"))
            if (data.role === "admin") {
                const team = findChild(screen, "officeTab_benutzer")
                for (const section of ["usersSection", "invitationsSection", "devicesSection", "rolePermissionsSection"])
                    verify(findChild(team, section), section)
            }
        }

        function test_aSwitchOfPersonRebuildsTheTabsAndAChangedCountStartsAtTheFirst() {
            const screen = open("admin")
            const sel = selection(screen)
            sel.select(7)
            compare(sel.index, 7)
            compare(screen.tabKeys[sel.index], "einstellungen")
            samples.setAccess(screen.viewModel, "receptionist")
            tryCompare(screen.tabKeys, "length", 5)
            compare(selection(screen).index, 0)
            samples.setAccess(screen.viewModel, "admin")
            tryCompare(screen.tabKeys, "length", 8)
            selection(screen).select(3)
            // Room management off: one tab fewer, the first tab again.
            samples.setRoomManagement(screen.viewModel, false)
            tryCompare(screen.tabKeys, "length", 7)
            compare(selection(screen).index, 0)
            verify(screen.tabKeys.indexOf("raeume") < 0)
        }

        function test_theHelpRequestOpensItsTabWhenThePersonSeesIt() {
            HelpTabRequest.requestTab("praxis", "einstellungen")
            const screen = open("admin")
            compare(screen.tabKeys[selection(screen).index], "einstellungen")
            HelpTabRequest.clear()
            HelpTabRequest.requestTab("praxis", "benutzer")
            const desk = createTemporaryObject(screenComponent, root)
            desk.viewModel = samples.create("receptionist", desk)
            waitForRendering(desk)
            compare(selection(desk).index, 0)
            HelpTabRequest.clear()
        }

        function test_theBadgesCountSetupStepsAndEmptyServiceCategories() {
            const screen = open("admin")
            compare(tabBadge(screen, 0), 2)
            compare(tabBadge(screen, screen.tabKeys.indexOf("leistungen")), 2)
            compare(tabBadge(screen, 1), 0)
            const done = open("empty")
            compare(tabBadge(done, 0), 0)
        }

        function test_theSettingsStandInTwoColumnsFrom900_data() {
            return [{ tag: "932 wide (900 inside)", width: 932, columns: 2 }, { tag: "931 wide", width: 931, columns: 1 }]
        }
        function test_theSettingsStandInTwoColumnsFrom900(data) {
            const vm = samples.create("admin", root)
            const tab = createTemporaryObject(settingsComponent, root, { width: data.width, viewModel: vm })
            waitForRendering(tab)
            const left = findChild(tab, "settingsLeftColumn"), right = findChild(tab, "settingsRightColumn")
            compare(tab.twoColumns, data.columns === 2)
            if (data.columns === 2) {
                compare(right.y, left.y)
                compare(right.x, left.width + 16)
                compare(left.width, (900 - 16) / 2)
            } else {
                compare(right.x, 0)
                compare(right.y, left.height + 16)
                compare(left.width, 899)
            }
            const order = ["practiceSettingsSection", "questionnairePinSection", "calendarSettingsSection",
                           "appointmentSettingsSection"].map(n => findChild(tab, n))
            for (const s of order) compare(s.width, left.width)
            compare(order[0].parent, left)
            compare(order[1].parent, left)
            compare(order[2].parent, right)
            compare(order[3].parent, right)
        }

        function test_theAmountFieldsHandOnTheTextAndFollowTheStoredAmount() {
            const submitted = []
            let accept = true
            const section = createTemporaryObject(practiceComponent, root, {
                values: { homeVisitsEnabled: false, homeVisitFeeText: "12,50 €", noShowValueShown: false },
                submitFeeAction: (field, text) => { submitted.push(field + "=" + text); return accept }
            })
            const fee = findChild(section, "homeVisitFee")
            const noShow = findChild(section, "noShowValue")
            verify(!fee.visible)
            verify(!noShow.visible)
            section.values = { homeVisitsEnabled: true, homeVisitFeeText: "12,50 €", noShowValueShown: true,
                               noShowValueTitle: "Ausfallhonorar in Prozent", noShowValueText: "" }
            verify(fee.visible)
            compare(fee.controller.text, "12,50 €")
            compare(noShow.title, "Ausfallhonorar in Prozent")
            verify(findChild(noShow, "amountTitle").visible)

            // A tap opens the input with the keyboard in it; typed and confirmed with Enter: handed on.
            waitForRendering(section)
            mouseClick(fee.field)
            tryVerify(() => findChild(fee.field, "editInput") && findChild(fee.field, "editInput").input.activeFocus)
            fee.controller.text = ""
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_Return)
            compare(submitted, ["homeVisitFee=14"])
            // Another input keeps what was typed.
            section.values = { homeVisitsEnabled: true, homeVisitFeeText: "12,50 €", noShowValueShown: true,
                               noShowValueTitle: "Ausfallhonorar in Euro", noShowValueText: "" }
            compare(fee.controller.text, "14")
            // The stored fee changed: its text replaces what was typed.
            section.values = { homeVisitsEnabled: true, homeVisitFeeText: "14,00 €", noShowValueShown: true,
                               noShowValueTitle: "Ausfallhonorar in Euro", noShowValueText: "" }
            compare(fee.controller.text, "14,00 €")
            // A refused entry gives the stored text back.
            accept = false
            noShow.controller.text = "zwölf"
            noShow.field.confirm(noShow.controller.text)
            compare(submitted, ["homeVisitFee=14", "noShowValue=zwölf"])
            compare(noShow.controller.text, "")
        }

        function test_aChoiceIsHandedOnAlsoWhenItIsTheCurrentOne() {
            const chosen = []
            const section = createTemporaryObject(practiceComponent, root, {
                values: { insuranceScope: "both", scanEngine: "ai" },
                selectAction: (setting, value) => chosen.push(setting + "=" + value)
            })
            const scope = findChild(section, "insuranceScope")
            compare(findChild(scope, "valueLine").controller.text, "Gesetzlich und privat")
            scope.dropDown.showDropdownDialog()
            const list = scope.dropDown.list
            tryCompare(list, "opened", true)
            tryVerify(() => laidOut(list.contentItem))
            mouseClick(findChild(list.contentItem, "choice_0"))
            tryCompare(list, "opened", false)
            scope.dropDown.showDropdownDialog()
            tryCompare(list, "opened", true)
            tryVerify(() => laidOut(list.contentItem))
            mouseClick(findChild(list.contentItem, "choice_1"))
            compare(chosen, ["insuranceScope=both", "insuranceScope=private_only"])
            compare(findChild(findChild(section, "scanEngine"), "valueLine").controller.text, "KI (Standard)")

            // A grid that is no choice shows the title.
            const appointments = createTemporaryObject(appointmentComponent, root, {
                values: { slotLength: null, durationPreset: "based_on_treatments" }
            })
            const grid = findChild(appointments, "slotLength")
            verify(findChild(grid, "placeholderRow").visible)
            compare(grid.title, "Terminraster")
            compare(findChild(findChild(appointments, "durationPreset"), "valueLine").controller.text, "Anhand der Behandlungen")
        }

        function test_theQuestionnairePinCard_data() {
            return [
                { tag: "no PIN, admin", hasPin: false, admin: true, pill: true, counter: 1, label: "PIN vergeben", hint: "" },
                { tag: "PIN, admin", hasPin: true, admin: true, pill: false, counter: 0, label: "PIN ändern", hint: "" },
                { tag: "no PIN, receptionist", hasPin: false, admin: false, pill: true, counter: 1, label: "PIN vergeben",
                  hint: "Nur Admins vergeben den Fragebogen-PIN." },
            ]
        }
        function test_theQuestionnairePinCard(data) {
            let asked = 0
            const card = createTemporaryObject(pinComponent, root, { hasPin: data.hasPin, isAdmin: data.admin,
                                                                     setPinAction: () => ++asked })
            compare(card.title, "Fragebogen-PIN")
            compare(card.subtitle, "Schutz, wenn der Patient das Gerät hat")
            compare(findChild(card, "questionnairePinMissing").visible, data.pill)
            compare(card.counter, data.counter)
            compare(card.hasColor, data.hasPin)
            const button = findChild(card, "questionnairePinButton")
            compare(button.label, data.label)
            compare(button.disabledHint, data.hint)
            compare(button.interactive, data.admin)
            if (button.interactive) button.pressAction()
            compare(asked, data.admin ? 1 : 0)
        }
    }
}
