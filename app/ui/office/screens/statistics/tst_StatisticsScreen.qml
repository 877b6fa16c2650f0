import QtQuick
import QtTest
import Halvex
import HalvexTest

// The statistics screen over the sample practice: tabs by the finance right, loading, the filter bar's
// breakpoint, its selection and its e-mail button, and the charts of the first tab.
Item {
    id: root
    width: 1400
    height: 900

    TestStatistics { id: samples }
    Component { id: screenComponent; StatisticsScreen { anchors.fill: parent } }
    Component { id: weeklyComponent; StatisticsWeeklyChart { width: 600; height: 368 } }

    TestCase {
        name: "StatisticsScreen"
        when: windowShown

        function visibleNamed(item, name) {
            const out = []
            const walk = it => {
                if (!it.visible) return
                if (it.objectName === name) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            screen.viewModel = samples.create(kind, screen)
            waitForRendering(screen)
            return screen
        }

        function test_tabsByTheFinanceRight_data() {
            return [
                { tag: "with the right", kind: "demo", keys: ["auslastung", "betrieb", "finanzen"] },
                { tag: "without", kind: "noFinance", keys: ["auslastung", "betrieb"] },
            ]
        }
        function test_tabsByTheFinanceRight(data) {
            const screen = open(data.kind)
            tryVerify(() => screen.tabKeys.join() === data.keys.join())
            compare(screen.tabList.map(t => t.label).slice(0, 2), ["Beschwerden & Auslastung", "Praxisbetrieb"])
        }

        function test_loadingUntilTheFirstAppointments_data() {
            return [
                { tag: "no list yet", kind: "loading", loading: true, noData: 0 },
                { tag: "an empty list", kind: "empty", loading: false, noData: 4 },
            ]
        }
        function test_loadingUntilTheFirstAppointments(data) {
            const screen = open(data.kind)
            const tab = findChild(screen, "statisticsTab_auslastung")
            tryVerify(() => tab !== null)
            tryCompare(findChild(tab, "complaintsLoading"), "visible", data.loading)
            // The empty charts row and bottom row: the age, gender, utilisation and map sections show "Keine Daten".
            if (!data.loading) tryCompare(visibleNamed(tab, "statisticsNoData"), "length", data.noData)
        }

        function test_filterBarBreakpoint_data() {
            return [
                { tag: "wide: one row", width: 1400, row: true },
                { tag: "narrow: a column", width: 800, row: false },
            ]
        }
        function test_filterBarBreakpoint(data) {
            root.width = data.width
            const screen = open("demo")
            const bar = findChild(screen, "statisticsFilterBar")
            tryVerify(() => bar !== null && bar.width > 0)
            compare(bar.wide, bar.available >= 980)
            compare(bar.wide, data.row)
            const age = findChild(bar, "ageGroupDropDown"), gender = findChild(bar, "genderDropDown")
            if (data.row) {
                compare(age.y, gender.y)
                fuzzyCompare(age.width, (bar.available - 36) / 4, 0.01)
            } else {
                verify(gender.y > age.y)
                compare(age.width, bar.available)
            }
            root.width = 1400
        }

        function test_selectionNarrowsTheCountAndTheCharts() {
            const screen = open("demo")
            const bar = findChild(screen, "statisticsFilterBar")
            tryVerify(() => bar !== null && bar.count > 0)
            const all = bar.count
            const button = findChild(bar, "selectionEmailButton")
            compare(button.disabledHint, "")
            verify(button.label.endsWith("(" + all + ")"))
            const ring = findChild(screen, "statisticsGenderRing")
            tryVerify(() => ring.sections.length >= 2)
            screen.viewModel.selectGenderIndex(2)
            tryVerify(() => bar.count > 0 && bar.count < all)
            compare(ring.sections.length, 1)
            compare(ring.sections[0].title, "Weiblich 100%")
            // An age group nobody is in: no e-mail, its hint, the age chart per year still there.
            screen.viewModel.selectAgeGroupIndex(1)
            screen.viewModel.selectGenderIndex(3)
            tryCompare(bar, "count", 0)
            compare(button.disabledHint, "Erst Patienten über die Filter auswählen — dann geht die E-Mail an genau diese Auswahl.")
            compare(ring.sections.length, 0)
        }

        function test_messagingOffDisablesTheButton() {
            const screen = open("noMessaging")
            const button = findChild(screen, "selectionEmailButton")
            tryVerify(() => button !== null)
            tryCompare(button, "disabledHint",
                       "Der Nachrichtenversand ist deaktiviert — es würde nichts zugestellt. Wieder einschalten unter Nachrichten → Einstellungen.")
            verify(!button.interactive)
        }

        function test_bodyMapAndAgeBarsShowTheSelection() {
            const screen = open("demo")
            const body = findChild(screen, "statisticBodyWidget")
            tryVerify(() => body !== null && body.points.length > 0)
            compare(body.width, 368 / 1100 * 800)
            tryVerify(() => visibleNamed(screen, "ageBar").length === 10)
            // One bar per year of the group 75-85.
            screen.viewModel.selectAgeGroupIndex(9)
            tryVerify(() => visibleNamed(screen, "ageBar").length === 11)
        }

        function test_weeklyUtilizationWithItsTodayLine() {
            const screen = open("demo")
            const chart = findChild(screen, "statisticsWeeklyChart")
            tryVerify(() => chart !== null && chart.visible && chart.points.length > 0)
            // All: from the first booked week to three months ahead, today inside.
            verify(chart.points.length > 12)
            tryVerify(() => findChild(chart, "todayLine").visible)
            const labels = visibleNamed(chart, "weekLabel")
            verify(labels.length > 1)
            compare(labels[labels.length - 1].text, chart.points[chart.points.length - 1].label)
            verify(/^\d\d\.\d\d$/.test(labels[0].text))
            // The last 30 days reach 30 days ahead: about nine weeks.
            const all = chart.points.length
            screen.viewModel.selectTimeRangeIndex(1)
            tryVerify(() => chart.points.length < all && chart.points.length >= 9 && chart.points.length <= 10)
            verify(chart.points[0].tooltip.indexOf(" Min") > 0)
        }

        // New values move the line there (linearly over 150 ms), a tooltip goes without an error when its
        // week does.
        function test_weeklyLineMovesToNewValues() {
            failOnWarning(/TypeError/)
            const week = (y, i) => ({ x: i, y: y, label: "0" + (i + 1) + ".04", tooltip: "t" + i })
            const chart = createTemporaryObject(weeklyComponent, root, {
                chart: { points: [20, 40, 60].map(week), top: 100, hasData: true, todayX: 1.5 } })
            waitForRendering(chart)
            compare(chart.drawnValues, [20, 40, 60])
            chart.chart = { points: [80, 40, 0, 10].map(week), top: 100, hasData: true, todayX: 1.5 }
            compare(chart.drawnValues, [20, 40, 60, 60], "from where the line stood")
            tryCompare(chart, "drawnValues", [80, 40, 0, 10], 10000)
            chart.hoveredIndex = 3
            verify(findChild(chart, "weeklyTooltip").visible)
            chart.chart = { points: [50].map(week), top: 100, hasData: true, todayX: null }
            chart.hoveredIndex = -1
            verify(!findChild(chart, "weeklyTooltip").visible)
        }

        function test_bottomRowSideBySideFrom900_data() {
            return [
                { tag: "wide", width: 1400, wide: true },
                { tag: "narrow", width: 800, wide: false },
            ]
        }
        function test_bottomRowSideBySideFrom900(data) {
            root.width = data.width
            const screen = open("demo")
            const row = findChild(screen, "statisticsBottomRow")
            const utilization = findChild(row, "weeklyUtilizationSection")
            const map = findChild(row, "catchmentMapSection")
            tryVerify(() => row.width > 0 && findChild(map, "catchmentMap") !== null)
            compare(row.wide, data.wide)
            if (data.wide) {
                compare(map.y, utilization.y)
                compare(utilization.width, (row.width - 16) / 2)
                compare(map.width, utilization.width)
                compare(map.x, utilization.width + 16)
                compare(row.height, Math.max(utilization.height, map.height))
            } else {
                compare(utilization.width, row.width)
                compare(map.width, row.width)
                compare(map.y, utilization.y + utilization.height + 16)
            }
            // The map: 462 high and full width in its card, its header over the top left corner.
            const view = findChild(map, "catchmentMap")
            compare(view.height, 462)
            compare(view.width, map.width)
            const header = findChild(map, "catchmentMapHeader")
            compare(header.x, 12)
            compare(header.y, 12)
            compare(findChild(header, "catchmentMapTitle").text, "Einzugsgebiet der Praxis")
            root.width = 1400
        }

        function test_catchmentMapWithoutPlacesShowsNoData() {
            const screen = open("empty")
            const map = findChild(screen, "catchmentMapSection")
            tryVerify(() => map !== null && map.width > 0)
            const empty = findChild(map, "catchmentMapEmpty")
            verify(empty.visible)
            compare(findChild(empty, "sectionTitle").text, "Einzugsgebiet der Praxis")
            compare(findChild(empty, "sectionSubtitle").text, "Patienten nach Region")
            compare(findChild(empty, "statisticsNoData").height, 404)
            compare(findChild(map, "catchmentMap"), null)
        }

        function test_catchmentMapKeepsItsCameraUntilThePracticeMoves() {
            const screen = open("demo")
            const section = findChild(screen, "catchmentMapSection")
            tryVerify(() => section !== null && findChild(section, "catchmentMap") !== null)
            const map = findChild(section, "catchmentMap")
            compare(map.zoom, 10)
            fuzzyCompare(map.centerLatitude, 48.775845, 1e-9)
            fuzzyCompare(map.centerLongitude, 9.182932, 1e-9)
            verify(map.points.length > 5)
            // A drag pans the map, not the page round it; then a zoom.
            const page = findChild(screen, "statisticsTab_auslastung")
            page.contentY = page.contentHeight - page.height
            waitForRendering(map)
            const pageY = page.contentY
            mouseDrag(map, 300, 300, -120, -80, Qt.LeftButton, Qt.NoModifier, 300)
            tryVerify(() => !map.flinging)
            compare(page.contentY, pageY)
            verify(map.centerLongitude > 9.182932)
            verify(map.centerLatitude < 48.775845)
            map.zoomAbout(200, 200, 11.5)
            const lat = map.centerLatitude, lon = map.centerLongitude, heat = map.heatKey
            // Another selection draws the heat anew on the same map, where it was.
            screen.viewModel.selectGenderIndex(2)
            tryVerify(() => map.heatKey !== heat)
            compare(findChild(section, "catchmentMap"), map)
            compare(map.zoom, 11.5)
            compare(map.centerLatitude, lat)
            compare(map.centerLongitude, lon)
            // A practice that moves gets a new map on its place at zoom 10.
            samples.movePractice(screen.viewModel, "80331")
            tryVerify(() => findChild(section, "catchmentMap") !== null && findChild(section, "catchmentMap") !== map)
            const moved = findChild(section, "catchmentMap")
            compare(moved.zoom, 10)
            fuzzyCompare(moved.centerLatitude, 48.1374, 1e-9)
            fuzzyCompare(moved.centerLongitude, 11.5755, 1e-9)
            // A postcode the lookup does not know leaves the practice where it is.
            samples.movePractice(screen.viewModel, "99999")
            wait(0)
            compare(findChild(section, "catchmentMap"), moved)
        }

        function test_utilisationPerTherapistOnTheOperationsTab_data() {
            return [
                { tag: "demo", kind: "demo", rows: 2 },
                { tag: "without working time", kind: "empty", rows: 0 },
            ]
        }
        function test_utilisationPerTherapistOnTheOperationsTab(data) {
            const screen = open(data.kind)
            const layout = findChild(screen, "statisticsTabs")
            tryVerify(() => layout !== null && screen.tabKeys.length >= 2)
            layout.tabSelection.select(screen.tabKeys.indexOf("betrieb"))
            const section = findChild(screen, "therapistUtilizationSection")
            tryVerify(() => section !== null && section.visible)
            compare(section.rows.length, data.rows)
            compare(visibleNamed(section, "therapistUtilizationRow").length, data.rows)
            compare(visibleNamed(section, "statisticsNoData").length, data.rows === 0 ? 1 : 0)
            for (const row of section.rows) {
                verify(/^\d+ %$/.test(row.percent))
                verify(row.fraction > 0 && row.fraction <= 1)
                verify(row.tooltip.endsWith(" Minuten gebucht"))
            }
        }

        function openOperations(kind) {
            const screen = open(kind)
            const layout = findChild(screen, "statisticsTabs")
            tryVerify(() => layout !== null && screen.tabKeys.length >= 2)
            layout.tabSelection.select(screen.tabKeys.indexOf("betrieb"))
            const tab = findChild(screen, "statisticsTab_betrieb")
            tryVerify(() => tab !== null && tab.visible && tab.width > 0)
            return tab
        }

        function test_operationsTabSections_data() {
            return [
                { tag: "demo", kind: "demo", noData: 0 },
                { tag: "empty", kind: "empty", noData: 5 },
            ]
        }
        function test_operationsTabSections(data) {
            const tab = openOperations(data.kind)
            compare(visibleNamed(tab, "statisticsKpiCard").length, 4)
            compare(visibleNamed(tab, "statisticsNoData").length, data.noData)
            const status = findChild(tab, "appointmentStatusSection")
            const newPatients = findChild(tab, "newPatientsSection")
            const peak = findChild(tab, "peakHoursSection")
            // From 900 wide the outcomes and the new patients stand side by side, equally high.
            compare(status.y, newPatients.y)
            compare(status.height, newPatients.height)
            verify(peak.y >= status.y + status.height + 16)
            if (data.kind !== "demo") return
            const pie = visibleNamed(status, "pieWithLegend")[0]
            compare(pie.legendBelow, false)
            compare(visibleNamed(pie, "pieLegendRow").length, tab.statusPie.legend.length)
            verify(/^Stattgefunden: \d+ \(\d+%\)$/.test(tab.statusPie.legend[0].text))
            const rows = tab.peakHours.rows.length
            verify(rows >= 13)
            compare(visibleNamed(peak, "peakHoursCell").length, rows * tab.peakHours.dayLabels.length)
            compare(visibleNamed(peak, "peakHoursLabel")[0].text, "07 Uhr")
            compare(visibleNamed(newPatients, "newPatientsBar").length, 12)
            verify(findChild(tab, "prescriptionWithoutAppointments").text.startsWith("Ohne Termin: "))
        }

        function test_operationsTabStacksBelow900() {
            root.width = 800
            const tab = openOperations("demo")
            const status = findChild(tab, "appointmentStatusSection")
            const newPatients = findChild(tab, "newPatientsSection")
            tryVerify(() => newPatients.y >= status.y + status.height + 16)
            compare(status.width, tab.available)
            compare(findChild(tab, "operationsTimeRangeDropDown").width, 320)
            // Choosing a range reaches the view model.
            tab.viewModel.selectOperationsTimeRangeIndex(1)
            tryCompare(tab.viewModel, "operationsTimeRangeIndex", 1)
            root.width = 1400
        }

        function test_customChartAskedInWords() {
            const tab = openOperations("demo")
            const row = findChild(tab, "customChartPromptRow")
            verify(row.visible)
            verify(row.oneLine)
            const vm = tab.viewModel
            const section = findChild(tab, "customChartSection")
            const errorCard = findChild(tab, "customChartErrorCard")
            verify(!section.visible && !errorCard.visible)

            vm.customChartPrompt.text = "Patienten nach Alter"
            findChild(row, "customChartCreateButton").pressAction()
            tryVerify(() => section.visible)
            compare(section.title, "Patienten nach Alter")
            const pie = visibleNamed(section, "customChartPie")
            compare(pie.length, 1)
            verify(visibleNamed(pie[0], "pieLegendRow").length >= 2)
            verify(/^unter 18: \d+ \(\d+%\)$/.test(section.chart.legend[0].text))
            compare(vm.customChartPrompt.text, "Patienten nach Alter")

            // Bars of the weekdays, Monday first.
            vm.customChartPrompt.text = "Wie viele Termine je Wochentag?"
            vm.generateCustomChart()
            tryVerify(() => section.title === "Termine je Wochentag")
            compare(visibleNamed(section, "customChartBars").length, 1)
            compare(section.chart.bars[0].label, "Mo")
            verify(visibleNamed(section, "financeBar").length >= 5)

            // An unusable answer keeps the chart under its error card; an unsupported one removes it.
            vm.customChartPrompt.text = "Welcher Therapeut hat die meisten Patienten?"
            vm.generateCustomChart()
            tryVerify(() => errorCard.visible)
            compare(findChild(errorCard, "customChartErrorText").text, "Die KI-Antwort war nicht verwertbar — bitte noch einmal versuchen.")
            verify(section.visible)
            vm.customChartPrompt.text = "Wie wird das Wetter?"
            vm.generateCustomChart()
            tryVerify(() => !section.visible)
            compare(findChild(errorCard, "customChartErrorText").text, "Zum Wetter hat die Praxis keine Daten.")

            // "Chart entfernen" empties the field too.
            vm.customChartPrompt.text = "Umsatz je Monat"
            vm.generateCustomChart()
            tryVerify(() => section.visible && !errorCard.visible)
            compare(section.chart.axisWidth, 56)
            verify(section.chart.axisLabels[1].label.endsWith(" €"))
            findChild(section, "customChartRemoveButton").pressAction()
            tryVerify(() => !section.visible)
            compare(vm.customChartPrompt.text, "")
        }

        function test_customChartNeedsTheFinanceRight() {
            const tab = openOperations("noFinance")
            verify(!findChild(tab, "customChartPromptRow").visible)
            compare(findChild(tab, "operationsTimeRangeDropDown").width, 320)
        }

        function openFinance(kind) {
            const screen = open(kind)
            const layout = findChild(screen, "statisticsTabs")
            tryVerify(() => layout !== null && screen.tabKeys.length === 3)
            layout.tabSelection.select(screen.tabKeys.indexOf("finanzen"))
            const tab = findChild(screen, "statisticsTab_finanzen")
            tryVerify(() => tab !== null && tab.visible && tab.width > 0)
            return { screen: screen, tab: tab }
        }

        function test_financeTabSections_data() {
            return [
                { tag: "demo", kind: "demo", empty: false, warning: false },
                { tag: "near the limit", kind: "financeWarning", empty: false, warning: true },
                { tag: "empty", kind: "empty", empty: true, warning: false },
            ]
        }
        function test_financeTabSections(data) {
            const opened = openFinance(data.kind)
            const tab = opened.tab
            compare(visibleNamed(tab, "statisticsKpiCard").length, 4)
            const small = findChild(tab, "smallBusinessSection")
            compare(small.warning, data.warning)
            compare(small.darkSurface, !data.warning)
            compare(small.counter, data.warning ? 1 : 0)
            // The tab carries the badge exactly while the warning holds.
            compare(!!opened.screen.tabList[2].badge, data.warning)
            verify(findChild(tab, "smallBusinessFirstLine").text.endsWith(" von 25.000,00 € ausgeschöpft"))
            compare(findChild(tab, "revenueEmpty").visible, data.empty)
            compare(findChild(tab, "receivablesEmpty").visible, data.empty)
            const duration = findChild(tab, "paymentDurationSection")
            compare(visibleNamed(duration, "statisticsNoData").length, data.empty ? 1 : 0)
            const receivables = findChild(tab, "receivablesSection")
            compare(receivables.y, duration.y)
            if (data.empty) return
            compare(visibleNamed(findChild(tab, "revenueSection"), "financeBar").length, 12)
            compare(visibleNamed(receivables, "pieLegendRow").length, 3)
            compare(visibleNamed(duration, "financeBar").length, 4)
            const labels = visibleNamed(findChild(tab, "revenueSection"), "financeAxisLabel").map(l => l.text)
            compare(labels[0], "0 €")
            verify(labels.every(t => t.endsWith(" €")))
            // Three months: three bars.
            tab.viewModel.selectFinanceTimeRangeIndex(0)
            tryCompare(tab.viewModel, "financeTimeRangeIndex", 0)
            tryVerify(() => visibleNamed(findChild(tab, "revenueSection"), "financeBar").length === 3)
        }
    }
}
