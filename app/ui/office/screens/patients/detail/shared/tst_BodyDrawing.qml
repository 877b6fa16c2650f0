import QtQuick
import QtTest
import Halvex
import HalvexTest

// The body drawing with synthetic pointer events inside a scrolling list, and the complaints body
// map's hover tooltip, long-press dialog and empty state.
Item {
    id: root
    width: 1000
    height: 800

    TestComplaints { id: samples }
    DialogLayer {}

    Component {
        id: drawingComponent
        Flickable {
            id: list
            width: 500
            height: 400
            contentWidth: width
            contentHeight: 1400
            property var points: []
            property bool editable: true
            readonly property alias body: body
            BodyWidget {
                id: body
                x: 20
                y: 20
                height: 550
                editable: list.editable
                points: list.points
                onPointReported: p => list.points = list.points.concat([p])
            }
        }
    }
    Component {
        id: revealComponent
        Rectangle {
            width: 400
            height: 520
            color: "#06675F"
            property alias body: revealBody
            BodyWidget {
                id: revealBody
                x: 10
                y: 10
                height: 500
                strokeWidth: 18
                clearStrokes: true
                figureColor: ThemeHelpers.onPrimary
                revealColor: ThemeHelpers.error
            }
        }
    }
    Component {
        id: mapComponent
        ComplaintsBodyMap { width: 900; height: 760 }
    }

    TestCase {
        name: "BodyDrawing"
        when: windowShown

        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function shape(points) {
            return points.map(p => p ? Math.round(p.x * 100) / 100 + "," + Math.round(p.y * 100) / 100 : "|").join(" ")
        }

        // Along its strokes the light figure gives way to the figure in the error colour.
        function test_strokesRevealTheErrorColouredFigure() {
            const frame = createTemporaryObject(revealComponent, root)
            const body = frame.body
            const redAlong = () => {
                const image = grabImage(frame)
                let red = 0
                for (let x = 10; x < 10 + body.width; x += 2) {
                    const c = image.pixel(x, 10 + body.height * 0.4)
                    if (c.r > 0.6 && c.g < 0.43 && c.b < 0.4) ++red
                }
                return red
            }
            waitForRendering(frame)
            compare(redAlong(), 0)
            body.points = [{ x: 0.02, y: 0.4 }, { x: 0.98, y: 0.4 }]
            waitForRendering(frame)
            verify(redAlong() > 10, "red pixels along the stroke: " + redAlong())
        }

        function test_theBoxHasTheFigureProportion() {
            const list = createTemporaryObject(drawingComponent, root)
            compare(list.body.width, 400)
            compare(list.body.height, 550)
        }

        function test_strokesAreRelativeClampedAndSeparated() {
            const list = createTemporaryObject(drawingComponent, root)
            const body = list.body
            mousePress(body, 100, 110)
            mouseMove(body, 200, 275)
            // Dragged beyond the box: recorded on its edges.
            mouseMove(body, 460, -40)
            mouseRelease(body, 460, -40)
            compare(shape(list.points), "0.25,0.2 0.5,0.5 1,0 |")
            compare(body.segmentCount, 2)
            // The next stroke starts without a second separator; a tap is a single point.
            mouseClick(body, 40, 55)
            compare(shape(list.points), "0.25,0.2 0.5,0.5 1,0 | 0.1,0.1 |")
            compare(body.segmentCount, 2)
            // A list ending in a point gets a separator before the next stroke.
            list.points = [{ x: 0.5, y: 0.5 }]
            mousePress(body, 200, 55)
            mouseRelease(body, 200, 55)
            compare(shape(list.points), "0.5,0.5 | 0.5,0.1 |")
        }

        function test_theSurfaceKeepsTheGestureFromTheList() {
            const list = createTemporaryObject(drawingComponent, root)
            const body = list.body
            mousePress(body, 200, 100)
            for (let y = 110; y <= 300; y += 10) mouseMove(body, 200, y)
            mouseRelease(body, 200, 300)
            compare(list.contentY, 0)
            compare(list.points.length, 22)
            compare(body.segmentCount, 20)
        }

        function test_readOnlyAndEmptyBoxesRecordNothing() {
            const list = createTemporaryObject(drawingComponent, root)
            list.editable = false
            mousePress(list.body, 100, 100)
            mouseMove(list.body, 150, 150)
            mouseRelease(list.body, 150, 150)
            compare(list.points.length, 0)
            list.editable = true
            list.body.height = 0
            mousePress(list.body, 0, 0)
            mouseRelease(list.body, 0, 0)
            compare(list.points.length, 0)
        }

        function test_thePenCursorReplacesTheCrossHair() {
            const list = createTemporaryObject(drawingComponent, root)
            tryCompare(list.body, "penCursorReady", true)
            const readOnly = createTemporaryObject(drawingComponent, root, { editable: false })
            wait(50)
            compare(readOnly.body.penCursorReady, false)
        }

        function test_hoverShowsTheComplaintsUnderThePointer() {
            const map = createTemporaryObject(mapComponent, root)
            samples.fill(map.model, "map")
            waitForRendering(map)
            compare(find(map, "complaintsMapUpper").subtitle, "3 aktive Beschwerden · 1 abgeschlossen")
            const figure = map.figure
            // The crossing of the two strokes on the back (figure coordinates 0.75 and 0.43 of the box).
            const pointer = find(map, "complaintsMapPointer")
            const at = figure.mapToItem(pointer, 0.75 * figure.width, 0.43 * figure.height)
            mouseMove(pointer, at.x - 1, at.y)
            mouseMove(pointer, at.x, at.y)
            verify(map.tooltip)
            const lines = map.tooltip.lines
            compare(lines.length, 2)
            compare(lines[0], "Rückenschmerzen · seit 1–4 Wochen")
            compare(lines[1], "Ischias links · seit 3–12 Monate")
            const card = map.tooltip.mapToItem(null, 0, 0)
            const scene = pointer.mapToItem(null, at.x, at.y)
            compare(Math.round(card.x - scene.x), 14)
            compare(Math.round(card.y - scene.y), -10)
            // The knee on the front, without duration; then empty space removes the card.
            const knee = figure.mapToItem(pointer, 0.22 * figure.width, 0.727 * figure.height)
            mouseMove(pointer, knee.x, knee.y)
            compare(map.tooltip.lines, ["Knie rechts"])
            const empty = figure.mapToItem(pointer, 0.5 * figure.width, 0.05 * figure.height)
            mouseMove(pointer, empty.x, empty.y)
            compare(map.tooltip, null)
            // The completed shoulder never hits.
            const shoulder = figure.mapToItem(pointer, 0.37 * figure.width, 0.215 * figure.height)
            mouseMove(pointer, shoulder.x, shoulder.y)
            compare(map.tooltip, null)
            mouseMove(pointer, at.x, at.y)
            verify(map.tooltip)
            mouseMove(pointer, -20, -20)
            map.clearOverlay()
        }

        function test_longPressListsTheComplaintsInADialog() {
            const map = createTemporaryObject(mapComponent, root)
            samples.fill(map.model, "map")
            waitForRendering(map)
            const figure = map.figure
            const pointer = find(map, "complaintsMapPointer")
            const at = figure.mapToItem(pointer, 0.75 * figure.width, 0.43 * figure.height)
            mousePress(pointer, at.x, at.y)
            tryCompare(DialogHost, "openCount", 1, 10000)
            mouseRelease(pointer, at.x, at.y)
            compare(map.tooltip, null)
            const dialog = find(root, "dialogAlert")
            verify(dialog)
            compare(dialog.title, "Beschwerden an dieser Stelle")
            compare(dialog.confirmLabel, "Alles klar")
            const content = find(root, "complaintsMapDialogContent")
            verify(content)
            compare(map.dialogEntries.length, 2)
            compare(map.dialogEntries[0].lines, ["Schmerzstärke: 6/10", "Schmerzcharakter: stechend, ziehend"])
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            // One complaint: "Beschwerde"; nothing there: no dialog.
            const knee = figure.mapToItem(pointer, 0.22 * figure.width, 0.727 * figure.height)
            mousePress(pointer, knee.x, knee.y)
            tryCompare(DialogHost, "openCount", 1, 10000)
            mouseRelease(pointer, knee.x, knee.y)
            compare(find(root, "dialogAlert").title, "Beschwerde")
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            const empty = figure.mapToItem(pointer, 0.5 * figure.width, 0.05 * figure.height)
            mousePress(pointer, empty.x, empty.y)
            wait(1200)
            mouseRelease(pointer, empty.x, empty.y)
            compare(DialogHost.openCount, 0)
        }

        function test_onlyCompletedComplaintsShowTheEmptyText() {
            const map = createTemporaryObject(mapComponent, root)
            samples.fill(map.model, "completed")
            verify(find(map, "complaintsMapEmpty"))
            compare(find(map, "complaintsMapPointer"), null)
            compare(find(map, "emptyListMessage").text, "Noch keine Beschwerden vorhanden.")
        }
    }
}
