import QtQuick
import QtTest
import Halvex
import HalvexTest

// The therapists tab over the sample practice: search, the inactive chip, the empty texts, the cards
// and their pills, the columns of the portrait grid and the reverse scrolling.
Item {
    id: root
    width: 1300
    height: 800
    property string openedTag: ""

    TestTherapists { id: samples }
    Component { id: screenComponent; TherapistsScreen { anchors.fill: parent } }
    Component { id: portraitComponent; TherapistsScreen { width: 500; height: 560 } }

    TestCase {
        name: "TherapistsScreen"
        when: windowShown

        function init() { root.openedTag = "" }

        function visibleItems(item, name) {
            const out = []
            const walk = it => {
                if (!it.visible) return
                if (it.objectName === name) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        // The names on the shown cards, in reading order of the cards.
        function cardNames(screen) {
            const cards = []
            const walk = it => {
                if (!it.visible) return
                if (it.objectName.startsWith("therapist_") && it.objectName !== "therapist_null") cards.push(it)
                else for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(screen)
            return cards.sort((a, b) => {
                const pa = a.mapToItem(screen, 0, 0), pb = b.mapToItem(screen, 0, 0)
                return pa.y - pb.y || pa.x - pb.x
            }).map(c => findChild(c, "therapistName").text)
        }
        function open(kind, component) {
            const screen = createTemporaryObject(component || screenComponent, root,
                                                 { viewModel: samples.create(kind, root) })
            waitForRendering(screen)
            return screen
        }
        function shown(screen, ids) { return screen.shownIds.join() === ids.join() }
        function cardOf(screen, id) {
            const cards = visibleItems(screen, "therapist_" + id)
            return cards.length === 1 ? cards[0] : null
        }

        function test_searchOverNamesAndTreatments_data() {
            return [
                { tag: "no query", query: "", names: ["Katrin Engel", "Daniel Brückner", "Miriam Öztürk", "Jonas Albrecht"] },
                { tag: "a treatment", query: "am gerät", names: ["Daniel Brückner", "Jonas Albrecht"] },
                { tag: "blanks", query: "   ", names: ["Katrin Engel", "Daniel Brückner", "Miriam Öztürk", "Jonas Albrecht"] },
                { tag: "a name", query: "öztürk", names: ["Miriam Öztürk"] },
            ]
        }
        function test_searchOverNamesAndTreatments(data) {
            const screen = open("team")
            screen.viewModel.search.text = data.query
            tryVerify(() => cardNames(screen).join() === data.names.join(), 10000, cardNames(screen).join())
        }

        function test_inactiveChipListsInactiveOnesLast() {
            const screen = open("team")
            const row = findChild(screen, "therapistsFilterRow")
            compare(row.height, 0)
            screen.viewModel.toggleFilterRow()
            tryCompare(row, "height", row.openHeight)
            compare(findChild(row, "sectionFilterTitle").text, "Sektionen:")
            const chip = findChild(row, "filterChip_0")
            verify(Qt.colorEqual(chip.border.color, "#008EA8"))
            mouseClick(chip)
            tryVerify(() => cardNames(screen).join() === "Katrin Engel,Daniel Brückner,Miriam Öztürk,Jonas Albrecht,Lea Sommer", 10000, cardNames(screen).join())
            const lea = cardOf(screen, 5)
            verify(Qt.colorEqual(lea.color, "#9E9E9E"), "an inactive card is grey")
            compare(visibleItems(lea, "inactivePill").length, 1)
            mouseClick(findChild(row, "filterClose"))
            tryCompare(row, "height", 0)
            compare(cardNames(screen).length, 5)  // closing the row keeps the filter
        }

        function test_emptyTexts_data() {
            return [
                { tag: "no therapists", kind: "empty", query: "", text: "Noch keine Therapeuten vorhanden." },
                { tag: "no match", kind: "team", query: "xyz", text: "Keine passenden Therapeuten gefunden." },
                { tag: "only inactive ones", kind: "inactive", query: "", text: "Keine passenden Therapeuten gefunden." },
            ]
        }
        function test_emptyTexts(data) {
            const screen = open(data.kind)
            screen.viewModel.search.text = data.query
            const empty = findChild(screen, "therapistsEmpty")
            tryVerify(() => empty.visible)
            compare(empty.message, data.text)
            compare(findChild(screen, "therapistsScroller").visible, false)
        }

        function test_loadingShowsTheProgressRing() {
            const screen = open("loading")
            verify(findChild(screen, "therapistsLoading").visible)
            verify(!findChild(screen, "therapistsEmpty").visible)
        }

        function test_pillsAndOffer() {
            const screen = open("team")
            const katrin = cardOf(screen, 1), daniel = cardOf(screen, 2), miriam = cardOf(screen, 3), jonas = cardOf(screen, 4)
            compare(visibleItems(jonas, "noAvailabilityPill").length, 1)
            compare(visibleItems(katrin, "noAvailabilityPill").length, 0)
            const request = visibleItems(daniel, "absenceRequestPill")
            compare(request.length, 1)
            compare(request[0].label, "2 Abwesenheits-Anträge")
            compare(findChild(daniel, "hoursHeading").text, "Arbeitszeiten (aktuelle Woche)")
            compare(findChild(katrin, "hoursHeading").text, "Arbeitszeiten")
            compare(findChild(miriam, "offerHeading").text, "Heilpraktiker-Leistungen")
            compare(findChild(miriam, "offerText").text, "Erstbehandlung Naturheilkunde, Akupunktur-Sitzung\n")
            compare(findChild(katrin, "offerText").text, "Krankengymnastik, Manuelle Therapie, Manuelle Lymphdrainage 45 Minuten\n")
            verify(Qt.colorEqual(katrin.color, "#4FA571"), "the palette colour")
            // The role icons of a physiotherapist and sport therapist, with their tooltips on the dark palette.
            const roles = visibleItems(daniel, "therapistRole")
            compare(roles.map(r => r.message), ["Physiotherapie", "Sporttherapie"])
            verify(Qt.colorEqual(roles[0].backgroundColor, "#005B69"))
            // The days: Monday to Friday, a Saturday with rows, no Sunday.
            const days = visibleItems(daniel, "workingHoursDay").map(d => d.text)
            verify(days.length === 5 || days.length === 6, days.join())
            verify(days.indexOf("Sonntag:") < 0)
        }

        function test_roleTooltipShowsOnHoverInsideTheTappableCard() {
            const screen = open("team")
            const role = visibleItems(cardOf(screen, 2), "therapistRole")[0]
            mouseMove(role, role.width / 2, role.height / 2)
            tryVerify(() => role.open, 10000, "the tooltip opens over the tappable card")
        }

        function test_rosterModeCountsShiftsOnly() {
            const screen = open("roster")
            // Nobody of the team has shifts: every card says so, working hours or not.
            tryVerify(() => visibleItems(screen, "noAvailabilityPill").length === 4)
            compare(findChild(cardOf(screen, 1), "workingHoursRanges").text, "08:00–12:00 Uhr und 13:00–17:00 Uhr")
        }

        function test_rightsDecideCreateAndRequestPills() {
            const allowed = open("team")
            verify(visibleItems(allowed, "therapist_null").length === 1)
            mouseClick(visibleItems(allowed, "therapist_null")[0])
            compare(root.openedTag, "therapist_null")
            const refused = open("team-norights")
            compare(visibleItems(refused, "therapist_null").length, 0)
            compare(visibleItems(refused, "absenceRequestPill").length, 0)
        }

        function test_aCardOpensItsTherapist() {
            const screen = open("team")
            mouseClick(cardOf(screen, 3))
            compare(root.openedTag, "therapist_3")
        }

        function test_cardsStayWhileTheListAroundThemChanges() {
            const screen = open("team")
            const jonas = cardOf(screen, 4)
            screen.viewModel.search.text = "jonas"
            tryVerify(() => shown(screen, [4]))
            verify(cardOf(screen, 4) === jonas, "the same card item, not a new one")
        }

        function test_portraitColumns_data() {
            return [
                { tag: "1000", width: 1000, columns: 3 },
                { tag: "300", width: 300, columns: 2 },
                { tag: "2000", width: 2000, columns: 6 },
                { tag: "519", width: 519, columns: 2 },
                { tag: "780", width: 780, columns: 3 },
            ]
        }
        function test_portraitColumns(data) {
            const screen = open("team", portraitComponent)
            const list = findChild(screen, "responsiveTherapistList")
            compare(list.columnsFor(data.width), data.columns)
        }

        function test_portraitShowsCompactCardsFromTheBottom() {
            const screen = open("team", portraitComponent)
            verify(screen.portrait)
            const grid = findChild(screen, "therapistCompactGrid")
            verify(grid.visible)
            const list = findChild(screen, "responsiveTherapistList")
            compare(list.compactColumns, 2)  // 468 wide
            const card = cardOf(screen, 1)
            compare(card.width / card.height, 0.8)
            const scroller = findChild(screen, "therapistsScroller")
            tryVerify(() => scroller.contentHeight > scroller.height)
            tryCompare(scroller, "contentY", scroller.contentHeight - scroller.height)
            // Above the floating toolbar, which has no filter button.
            const toolbar = findChild(screen, "therapistFloatingToolbar")
            verify(scroller.mapToItem(screen, 0, scroller.height).y <= toolbar.mapToItem(screen, 0, 0).y + 1)
            compare(visibleItems(screen, "therapistsFilterRow").length, 0)
            // Few cards sit at the bottom.
            screen.viewModel.search.text = "miriam"
            tryVerify(() => shown(screen, [3]))
            const only = cardOf(screen, 3)
            tryVerify(() => Math.abs(only.mapToItem(scroller, 0, only.height).y - (scroller.height - 16)) < 1)
            compare(visibleItems(screen, "absenceRequestPill").length, 0)
            screen.viewModel.search.text = "daniel"
            tryVerify(() => shown(screen, [2]))
            compare(visibleItems(cardOf(screen, 2), "absenceRequestPill")[0].label, "2 Abwesenheits-Anträge")
        }
    }
}
