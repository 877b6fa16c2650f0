import QtQuick
import QtTest
import Halvex
import HalvexSamples
import HalvexTest

Item {
    id: root
    width: 800
    height: 600

    SampleAppointments { id: samples }
    TestHaptics { id: haptics }

    function at(dayOffset, hour, minute) {
        const d = new Date()
        d.setDate(d.getDate() + dayOffset)
        d.setHours(hour, minute || 0, 0, 0)
        return d
    }

    property var calls: []
    function record(name) { return function() { root.calls.push({ name: name, args: Array.from(arguments),
                                                                  tapX: AppointmentTileValues.lastAppointmentTapX }) } }

    Component {
        id: tileComponent
        EventAppointment {
            x: 100
            y: 100
            width: 150
            height: 90
            pixelsPerMinute: 2
            gridStep: 15
            openAction: root.record("open")
            secondaryAction: root.record("secondary")
            dragStartAction: root.record("dragStart")
            resizeAction: root.record("resize")
        }
    }

    function tile(fields, props) {
        const p = props || {}
        p.appointment = samples.make(fields)
        const t = test.createTemporaryObject(tileComponent, root, p)
        test.verify(t)
        return t
    }

    TestCase {
        id: test
        name: "EventAppointment"
        when: windowShown

        function init() {
            root.calls = []
            haptics.reset()
        }
        function cleanup() {
            samples.setParallelModifier(false)
            samples.setParallelHoverSlot(null, null, 0)
            samples.setStatusBusy(1, false)
        }

        // The content view, or the initials drawn by the box itself (the narrowest tile).
        function variantOf(t) {
            for (const n of ["appointmentViewL", "appointmentViewM", "appointmentViewS", "appointmentViewBlocker"])
                if (findChild(t, n)) return n
            const box = findChild(t, "appointment_" + t.model.appointmentId)
            return box.text === t.model.initialsStacked && box.lines.length === 2 ? "initialsInTheBox" : ""
        }

        function test_variantsByWidth_data() {
            return [
                { tag: "29.9", width: 31.9, variant: "initialsInTheBox" },
                { tag: "30", width: 32, variant: "appointmentViewS" },
                { tag: "50", width: 52, variant: "appointmentViewM" },
                { tag: "70", width: 72, variant: "appointmentViewL" },
            ]
        }
        function test_variantsByWidth(data) {
            // The tile keeps a 1 px margin on each side.
            const t = tile({ start: root.at(1, 9) }, { width: data.width })
            compare(variantOf(t), data.variant)
            const b = tile({ start: root.at(1, 9), blocker: true }, { width: data.width })
            compare(variantOf(b), "appointmentViewBlocker")
        }

        function test_nameLinesByHeight() {
            compare(tile({ start: root.at(1, 9) }, { height: 53.9 }).nameLines, 1)
            compare(tile({ start: root.at(1, 9) }, { height: 54 }).nameLines, 2)
        }

        // The name's lines: wrapped at the width, the last allowed one cut with an ellipsis, the
        // text's own breaks kept without wrapping; drawn in the given colour.
        function test_nameText_data() {
            return [
                { tag: "fits", text: "Lena Wagner", width: 400, max: 1, wrap: true, lines: ["Lena Wagner"], truncated: false },
                { tag: "wraps", text: "Lena Wagner", width: 60, max: 2, wrap: true, lines: ["Lena", "Wagner"], truncated: false },
                { tag: "cut", text: "Lena Wagner", width: 60, max: 1, wrap: true, first: "Lena ", truncated: true },
                { tag: "stacked", text: "L\nW", width: 20, max: 2, wrap: false, lines: ["L", "W"], truncated: false },
                { tag: "more breaks", text: "A\nB\nC", width: 400, max: 2, wrap: false, first: "A", truncated: true },
                { tag: "empty", text: "", width: 60, max: 2, wrap: true, lines: [], truncated: false },
            ]
        }
        function test_nameText(data) {
            const t = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; TileFace { textColor: \"#ff0000\"; font.pixelSize: 12 }", root)
            t.width = data.width
            t.text = data.text
            t.maximumLineCount = data.max
            t.wrap = data.wrap
            t.height = t.implicitHeight
            compare(t.truncated, data.truncated)
            if (data.lines) compare(t.lines, data.lines)
            if (data.first) {
                compare(t.lineCount, data.max)
                verify(t.lines[0].startsWith(data.first), t.lines[0])
                verify(t.lines[data.max - 1].endsWith("\u2026"), t.lines[data.max - 1])
            }
            compare(t.implicitHeight > 0, t.lineCount > 0)
            if (t.lineCount === 0) return
            redText(t)
        }
        // The mean row of the item's red text pixels, once it is drawn.
        function redText(t) {
            waitForRendering(t)
            const img = grabImage(t)
            let sum = 0, n = 0
            for (let y = 0; y < img.height; ++y)
                for (let x = 0; x < img.width; ++x)
                    if (img.red(x, y) > 200 && img.green(x, y) < 60) { sum += y; ++n }
            verify(n > 5, "the text is drawn: " + n)
            return sum / n
        }

        // Each line stands left, centred or right across the width.
        function test_nameTextAlignment_data() {
            return [
                { tag: "left", alignment: Qt.AlignLeft },
                { tag: "centre", alignment: Qt.AlignHCenter },
                { tag: "right", alignment: Qt.AlignRight },
            ]
        }
        function test_nameTextAlignment(data) {
            const t = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; TileFace { textColor: \"#ff0000\"; font.pixelSize: 12; "
                + "width: 120; height: 20; text: \"Lena\" }", root)
            t.horizontalAlignment = data.alignment
            waitForRendering(t)
            const img = grabImage(t)
            let left = img.width, right = -1
            for (let y = 0; y < img.height; ++y)
                for (let x = 0; x < img.width; ++x)
                    if (img.red(x, y) > 200 && img.green(x, y) < 60) { left = Math.min(left, x); right = Math.max(right, x) }
            verify(right > left)
            const before = left, after = img.width - 1 - right
            if (data.alignment === Qt.AlignLeft) verify(before <= 2 && after > 60, before + "/" + after)
            else if (data.alignment === Qt.AlignRight) verify(after <= 2 && before > 60, before + "/" + after)
            else verify(Math.abs(before - after) <= 3, before + "/" + after)
        }

        // A taller item draws its lines centred anew (the tile of a resize grows under them).
        function test_nameTextFollowsItsHeight() {
            const t = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; TileFace { textColor: \"#ff0000\"; font.pixelSize: 12; "
                + "width: 30; height: 40; text: \"L\\nW\"; wrap: false; maximumLineCount: 2 }", root)
            fuzzyCompare(redText(t), 20, 4)
            t.height = 100
            fuzzyCompare(redText(t), 50, 4)
        }

        // The box is a rounded fill, with a blocker's stripes inside its corners.
        function test_faceFillAndStripes_data() {
            return [
                { tag: "fill", stripes: "transparent" },
                { tag: "stripes", stripes: "#0000ff" },
            ]
        }
        function test_faceFillAndStripes(data) {
            const f = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; TileFace { width: 64; height: 48; radius: 16; color: \"#ff0000\" }", root)
            f.stripeColor = data.stripes
            waitForRendering(f)
            const img = grabImage(f)
            // The corners are cut, the middle is filled.
            for (const [x, y] of [[0, 0], [63, 0], [0, 47], [63, 47]]) verify(img.red(x, y) < 200 || img.green(x, y) > 100, x + "," + y)
            let red = 0, blue = 0
            for (let y = 0; y < 48; ++y)
                for (let x = 0; x < 64; ++x) {
                    if (img.red(x, y) > 240 && img.blue(x, y) < 20) ++red
                    if (img.blue(x, y) > 100 && img.red(x, y) < 200) ++blue
                }
            verify(red > 64 * 48 / 2, "filled: " + red)
            if (data.stripes === "transparent") compare(blue, 0)
            else verify(blue > 100, "striped: " + blue)
        }

        // The badges sit in the upper corners: their fill inside a light border, their text in white.
        function test_faceBadges() {
            const f = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; TileFace { width: 80; height: 48; radius: 16; color: \"#ff0000\";"
                + " leftBadgeText: \"H\"; leftBadgeColor: \"#0000ff\"; rightBadgeText: \"12\";"
                + " rightBadgeColor: \"#00ff00\"; badgeBorderColor: \"#ffffff\"; rightBadgeFont.pixelSize: 11 }", root)
            waitForRendering(f)
            const img = grabImage(f)
            const where = (test) => {
                let box = null
                for (let y = 0; y < img.height; ++y)
                    for (let x = 0; x < img.width; ++x)
                        if (test(x, y)) box = box ? { x0: Math.min(box.x0, x), x1: Math.max(box.x1, x),
                                                      y0: Math.min(box.y0, y), y1: Math.max(box.y1, y) }
                                              : { x0: x, x1: x, y0: y, y1: y }
                return box
            }
            const green = where((x, y) => img.green(x, y) > 200 && img.red(x, y) < 60 && img.blue(x, y) < 60)
            const blue = where((x, y) => img.blue(x, y) > 200 && img.red(x, y) < 60 && img.green(x, y) < 60)
            verify(green && blue)
            // The count badge is wider than high for two digits, right-aligned, within the 18 px.
            verify(green.x1 >= 76 && green.x0 < 80 - 18 && green.y0 >= 1 && green.y1 <= 16, JSON.stringify(green))
            verify(blue.x0 <= 3 && blue.x1 <= 16 && blue.y1 <= 16, JSON.stringify(blue))
            // White text inside the count badge.
            let white = 0
            for (let y = 2; y < 16; ++y)
                for (let x = green.x0; x <= green.x1; ++x)
                    if (img.red(x, y) > 230 && img.green(x, y) > 230 && img.blue(x, y) > 230) ++white
            verify(white > 4, "text: " + white)
        }

        // A canvas draws the faces given to it where they lie, with their opacity, and only while they
        // are shown; the faces then draw nothing themselves.
        function test_aCanvasDrawsItsFaces() {
            const area = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; Rectangle { width: 200; height: 200; color: \"white\";"
                + " property alias canvas: canvas; property alias first: first; property alias second: second;"
                + " TileCanvas { id: canvas }"
                + " Item { x: 10; y: 10; width: 190; height: 190;"
                + "   TileFace { id: first; canvas: canvas; width: 40; height: 40; color: \"#ff0000\" }"
                + "   TileFace { id: second; canvas: canvas; x: 90; y: 40; width: 40; height: 40; color: \"#0000ff\" } } }", root)
            const red = (img, x, y) => img.red(x, y) > 240 && img.green(x, y) < 20 && img.blue(x, y) < 20
            const blue = (img, x, y) => img.blue(x, y) > 240 && img.red(x, y) < 20 && img.green(x, y) < 20
            compare(area.canvas.faceCount, 2)
            waitForRendering(area)
            let img = grabImage(area)
            verify(red(img, 30, 30))
            verify(blue(img, 120, 70))
            // The canvas covers its faces and no more.
            compare(Qt.rect(area.canvas.x, area.canvas.y, area.canvas.width, area.canvas.height), Qt.rect(10, 10, 130, 80))
            // Faded, moved, hidden.
            area.first.opacity = 0.3
            area.second.y = 100
            tryVerify(() => { img = grabImage(area); return !blue(img, 120, 70) && blue(img, 120, 130) })
            verify(img.red(30, 30) > 240 && img.green(30, 30) > 150, "faded: " + img.pixel(30, 30))
            area.second.visible = false
            tryVerify(() => !blue(grabImage(area), 120, 130))
            // A face that goes leaves the canvas; without faces shown the canvas has no size.
            area.first.destroy()
            tryCompare(area.canvas, "faceCount", 1)
            tryVerify(() => { const i = grabImage(area); return i.red(30, 30) > 240 && i.green(30, 30) > 240 })
            compare(area.canvas.width, 0)
        }
        // The faces of a canvas look exactly as the same faces drawn each by itself: boxes, stripes,
        // badges, texts (an italic one struck through) and a face cut by a clipping item,
        // with the background untouched between them.
        function test_aCanvasDrawsItsFacesAsTheyDrawThemselves() {
            const faces = (withCanvas) => {
                const c = withCanvas ? "canvas: canvas; " : ""
                return "Item { width: 200; height: 200; clip: true;" + (withCanvas ? " TileCanvas { id: canvas }" : "")
                    + " TileFace { " + c + "x: 10; y: 10; width: 70; height: 44; radius: 12; color: \"#3366cc\";"
                    + "   stripeColor: \"#80ffffff\"; leftBadgeText: \"H\"; leftBadgeColor: \"#aa00aa\";"
                    + "   rightBadgeText: \"12\"; rightBadgeColor: \"#00aa00\"; rightBadgeFont.pixelSize: 11 }"
                    + " TileFace { " + c + "x: 140; y: 10; width: 32; height: 32; radius: 16; color: \"#cc6633\";"
                    + "   text: \"LW\"; textColor: \"white\"; font.pixelSize: 12; maximumLineCount: 1 }"
                    + " TileFace { " + c + "x: 10; y: 70; width: 180; height: 24; text: \"Lena Wagner\";"
                    + "   font.pixelSize: 15; horizontalAlignment: Qt.AlignLeft; textColor: \"#202020\" }"
                    + " TileFace { " + c + "x: 30; y: 110; width: 120; height: 24; text: \"124,50 \u20ac ff\";"
                    + "   font.pixelSize: 15; font.italic: true; font.strikeout: true;"
                    + "   textColor: \"#aa0000\" }"
                    + " TileFace { " + c + "x: 20; y: 150; width: 8; height: 8; radius: 4; color: \"#ff0000\" }"
                    + " TileFace { " + c + "x: 170; y: 160; width: 60; height: 30; radius: 8; color: \"#008800\";"
                    + "   text: \"Rand\"; textColor: \"white\" } }"
            }
            const area = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; Rectangle { width: 400; height: 200; color: \"#f4f0e8\";"
                + " property alias drawn: drawn;"
                + " Item { id: drawn; " + faces(true).slice("Item {".length)
                + " Item { x: 200; " + faces(false).slice("Item {".length) + " }", root)
            compare(area.drawn.children[0].faceCount, 6)
            waitForRendering(area)
            const img = grabImage(area)
            let differing = 0, inked = 0
            for (let y = 0; y < 200; ++y)
                for (let x = 0; x < 200; ++x) {
                    if (img.red(x, y) !== img.red(x + 200, y) || img.green(x, y) !== img.green(x + 200, y)
                        || img.blue(x, y) !== img.blue(x + 200, y)) ++differing
                    if (img.red(x, y) !== 0xf4 || img.green(x, y) !== 0xf0 || img.blue(x, y) !== 0xe8) ++inked
                }
            compare(differing, 0)
            verify(inked > 3000, "drawn: " + inked)
            // Between the faces and past the clip the background stays.
            compare(img.pixel(110, 30), Qt.color("#f4f0e8"))
            compare(img.pixel(100, 150), Qt.color("#f4f0e8"))
            compare(img.pixel(199, 163), Qt.color("#008800"))
            compare(img.pixel(201, 163), Qt.color("#f4f0e8"))
        }
        // A canvas draws lines that stand past their face's height where the canvas reaches, as far as
        // its other faces take it.
        function test_aCanvasDrawsLinesPastTheirFace() {
            const area = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; Rectangle { width: 100; height: 120; color: \"white\";"
                + " TileCanvas { id: canvas }"
                + " TileFace { canvas: canvas; x: 10; y: 0; width: 80; height: 4; color: \"#0000ff\" }"
                + " TileFace { canvas: canvas; x: 10; y: 55; width: 80; height: 10; text: \"A\\nB\\nC\"; wrap: false;"
                + "   textColor: \"#ff0000\"; font.pixelSize: 16 }"
                + " TileFace { canvas: canvas; x: 10; y: 116; width: 80; height: 4; color: \"#0000ff\" } }", root)
            waitForRendering(area)
            const img = grabImage(area)
            let above = 0, below = 0
            for (let y = 4; y < 116; ++y)
                for (let x = 10; x < 90; ++x)
                    if (img.red(x, y) > 200 && img.green(x, y) < 100) {
                        if (y < 55) ++above
                        if (y >= 65) ++below
                    }
            verify(above > 5 && below > 5, above + "/" + below)
        }
        function test_aFaceWithACanvasDrawsNothingItself() {
            const f = test.createTemporaryQmlObject(
                "import QtQuick; import Halvex; Item { width: 60; height: 60; property alias face: face;"
                + " TileCanvas { id: canvas; visible: false }"
                + " TileFace { id: face; width: 60; height: 60; color: \"#ff0000\" } }", root)
            waitForRendering(f)
            verify(grabImage(f).red(30, 30) > 240)
            f.face.canvas = f.children[0]
            tryVerify(() => grabImage(f).red(30, 30) < 200 || grabImage(f).green(30, 30) > 100)
            f.face.canvas = null
            tryVerify(() => grabImage(f).red(30, 30) > 240 && grabImage(f).green(30, 30) < 20)
        }

        function test_tapsOpenOrOpenTheQuickView() {
            const t = tile({ start: root.at(1, 9) })
            mouseClick(t, 30, 60)
            mouseClick(t, 40, 60, Qt.LeftButton, Qt.ShiftModifier)
            mouseClick(t, 50, 60, Qt.RightButton)
            compare(root.calls.map(c => c.name), ["open", "secondary", "secondary"])
            // The tap position is stored before the action runs.
            const g = t.mapToGlobal(50, 60)
            fuzzyCompare(root.calls[2].tapX, g.x, 1)
            verify(root.calls[0].tapX < root.calls[1].tapX)
        }

        function test_recentlyCreatedFutureAppointmentShowsBadgeOne() {
            const t = tile({ start: root.at(2, 9), createdMinutesAgo: 10 })
            compare(findChild(t, "appointment_1").rightBadgeText, "1")
            compare(t.model.badgeCount, 1)
            compare(t.model.badgeTooltipRows.length, 1)
            compare(t.model.badgeTooltipRows[0].text, "Termin wurde vor kurzem erstellt")
            compare(t.model.badgeColor, Qt.color("#318843"))
        }

        function test_tooltipOfLargeAndMediumTiles() {
            const large = tile({ start: root.at(2, 9) })
            compare(large.size, "l")
            compare(large.model.tooltipRows("l").length, 0)
            const medium = tile({ start: root.at(2, 9) }, { width: 60 })
            compare(medium.size, "m")
            const rows = medium.model.tooltipRows("m")
            compare(rows.length, 1)
            compare(rows[0].text, "Lena Wagner")
            verify(rows[0].bold)
        }

        function test_homeVisitBadge() {
            const t = tile({ start: root.at(2, 9), homeVisit: true })
            const box = findChild(t, "appointment_1")
            compare(box.leftBadgeText, ThemeHelpers.glyph(0xE9B2))
            compare(box.leftBadgeColor, t.model.paletteColor)
            compare(box.rightBadgeText, "1")
            compare(t.model.badgeCount, 1)
            compare(t.model.badgeTooltipRows[0].rounded, true)
        }

        function test_pastTilesAreFaded() {
            const past = tile({ start: root.at(0, 0, 0), minutes: 1 })
            const future = tile({ start: root.at(1, 9), therapistColor: 0 })
            compare(future.model.fillColor, Qt.color("#4fa571"))
            verify(past.model.fillColor.r > future.model.fillColor.r)
        }

        function test_statusBusyShowsSpinnerAndIgnoresTaps() {
            let cycled = 0
            const t = tile({ id: 1, start: root.at(-1, 9), status: "completed", report: "x" },
                           { statusCycleAction: function() { cycled++ } })
            const circle = findChild(t, "statusCircle")
            verify(circle)
            samples.setStatusBusy(1, true)
            verify(findChild(circle, "statusSpinner").visible)
            verify(!findChild(circle, "statusIcon").visible)
            mouseClick(circle, 12, 12)
            compare(cycled, 0)
            samples.setStatusBusy(1, false)
            verify(!findChild(circle, "statusSpinner").visible)
            verify(findChild(circle, "statusIcon").visible)
            mouseClick(circle, 12, 12)
            compare(cycled, 1)
        }

        function test_dragRecordsGrabOffsetFadesTileAndResetsAtItsEnd() {
            const t = tile({ start: root.at(1, 9) })
            const box = findChild(t, "appointment_1")
            mousePress(t, 40, 50)
            for (let i = 1; i <= 10; ++i) mouseMove(t, 40 + 4 * i, 50 + 3 * i, 5, Qt.LeftButton)
            verify(t.dragging)
            verify(AppointmentTileValues.isDraggingAppointment)
            compare(box.opacity, 0.3)
            // The grab point inside the tile's box.
            compare(AppointmentTileValues.appointmentDragGrabOffset, Qt.point(39, 49))
            compare(root.calls.map(c => c.name), ["dragStart"])
            mouseRelease(t, 80, 80)
            verify(!t.dragging)
            verify(!AppointmentTileValues.isDraggingAppointment)
            compare(AppointmentTileValues.appointmentDragGrabOffset, Qt.point(0, 0))
            compare(box.opacity, 1)
            // The drag did not open the appointment, and its image is gone with it.
            compare(root.calls.map(c => c.name), ["dragStart"])
            tryVerify(() => !findChild(t.Window.contentItem, "dragImage"))
        }

        // The image's hot spot stays under the pointer, wherever the drag goes.
        function test_theDragImageFollowsThePointer() {
            const t = tile({ start: root.at(1, 9) })
            verify(!findChild(t.Window.contentItem, "dragImage"))
            mousePress(t, 40, 50)
            const img = findChild(t.Window.contentItem, "dragImage")
            verify(img)
            // Past the threshold first: the move that starts the drag does not move the image yet.
            mouseMove(t, 46, 50, 5, Qt.LeftButton)
            const steps = [[60, 120], [200, 260], [300, -60], [-50, -90]]
            for (const [x, y] of steps) {
                mouseMove(t, x, y, 5, Qt.LeftButton)
                const pointer = t.mapToItem(null, x, y)
                const hot = img.mapToItem(null, img.Drag.hotSpot.x, img.Drag.hotSpot.y)
                fuzzyCompare(hot.x, pointer.x, 0.5)
                fuzzyCompare(hot.y, pointer.y, 0.5)
            }
            mouseRelease(t, -50, -90)
        }

        function test_dropDeliversTheAppointment() {
            const t = tile({ id: 9, start: root.at(1, 9) })
            const target = createTemporaryQmlObject(
                "import QtQuick; DropArea { x: 400; y: 300; width: 200; height: 200; keys: ['appointment'];"
                + " property var dropped: null; onDropped: drop => dropped = drop.source.appointment }", root)
            mousePress(t, 20, 20)
            for (let i = 1; i <= 20; ++i) mouseMove(t, 20 + 20 * i, 20 + 15 * i, 5, Qt.LeftButton)
            mouseRelease(t, 420, 320)
            verify(target.dropped !== null)
            compare(AppointmentTileValues.isDraggingAppointment, false)
        }

        // Resizes move the handle with the edge: the pointer is driven in the test root's coordinates.
        function scenePoint(item, x, y) { return item.mapToItem(root, x, y) }
        // The handles are made when the pointer comes over the tile.
        function handleOf(t, name) {
            mouseMove(t, t.width / 2, t.height / 2)
            return findChild(t, name)
        }

        // A press right after the pointer's first move onto an edge resizes: the move makes the handles.
        function test_resizeFromTheFirstPointerMove_data() {
            return [
                { tag: "top", top: true, delta: -15, start: [9, 45], end: [10, 30] },
                { tag: "bottom", top: false, delta: 15, start: [10, 0], end: [10, 45] },
            ]
        }
        function test_resizeFromTheFirstPointerMove(data) {
            mouseMove(root, 1, 1)
            const t = tile({ start: root.at(1, 10), minutes: 30 },
                           { topEdgeResizable: true, bottomEdgeResizable: true, height: 62 })
            verify(!findChild(t, data.top ? "topHandle" : "bottomHandle"))
            const box = findChild(t, "appointment_1")
            const p = scenePoint(box, 20, data.top ? 3 : box.height - 4)
            mouseMove(root, p.x, p.y)
            mousePress(root, p.x, p.y)
            verify(data.top ? t.resizingTop : t.resizingBottom)
            mouseMove(root, p.x, p.y + (data.top ? -15 : 15), 0, Qt.LeftButton)
            compare(t.deltaMinutes, data.delta)
            mouseRelease(root, p.x, p.y + (data.top ? -15 : 15))
            compare(root.calls.map(c => c.name), ["resize"])
            compare(root.calls[0].args[1].getTime(), root.at(1, data.start[0], data.start[1]).getTime())
            compare(root.calls[0].args[2].getTime(), root.at(1, data.end[0], data.end[1]).getTime())
        }

        function test_bottomEdgeResizeSnapsAndCalls() {
            const t = tile({ start: root.at(1, 10), minutes: 30 }, { bottomEdgeResizable: true, height: 62 })
            const handle = handleOf(t, "bottomHandle")
            verify(handle.visible)
            const p = scenePoint(handle, 20, 3)
            mouseMove(root, p.x, p.y)
            verify(t.overBottomHandle)
            mousePress(root, p.x, p.y)
            verify(t.resizingBottom)
            mouseMove(root, p.x, p.y + 14, 0, Qt.LeftButton)  // 14 px: no step yet
            compare(t.deltaMinutes, 0)
            mouseMove(root, p.x, p.y + 15, 0, Qt.LeftButton)  // 15 px: half a step, rounded up
            compare(t.deltaMinutes, 15)
            const preview = findChild(t, "resizePreviewText")
            verify(preview.visible)
            compare(preview.text, "10:00 – 10:45\n45 Min.")
            compare(findChild(t, "appointment_1").height, 90)
            mouseRelease(root, p.x, p.y + 15)
            compare(root.calls.length, 1)
            compare(root.calls[0].name, "resize")
            compare(root.calls[0].args[1].getTime(), root.at(1, 10).getTime())
            compare(root.calls[0].args[2].getTime(), root.at(1, 10, 45).getTime())
            verify(!t.resizing)
            verify(!t.overBottomHandle)
        }

        function test_resizeStopsAtTheNeighboursAndOneGridStep() {
            const t = tile({ start: root.at(1, 10), minutes: 30 },
                           { topEdgeResizable: true, bottomEdgeResizable: true, height: 62,
                             latestEnd: root.at(1, 11), earliestStart: root.at(1, 9, 45) })
            const b = scenePoint(handleOf(t, "bottomHandle"), 20, 3)
            mouseMove(root, b.x, b.y)
            mousePress(root, b.x, b.y)
            mouseMove(root, b.x, b.y - 200, 0, Qt.LeftButton)
            compare(t.deltaMinutes, -15)
            mouseMove(root, b.x, b.y + 200, 0, Qt.LeftButton)
            compare(t.deltaMinutes, 30)
            mouseRelease(root, b.x, b.y + 200)
            compare(root.calls[0].args[2].getTime(), root.at(1, 11).getTime())
            const p = scenePoint(handleOf(t, "topHandle"), 20, 3)
            mouseMove(root, p.x, p.y)
            mousePress(root, p.x, p.y)
            mouseMove(root, p.x, p.y + 200, 0, Qt.LeftButton)
            compare(t.deltaMinutes, 15)
            mouseMove(root, p.x, p.y - 200, 0, Qt.LeftButton)
            compare(t.deltaMinutes, -15)
            mouseRelease(root, p.x, p.y - 200)
            compare(root.calls.length, 2)
            compare(root.calls[1].args[1].getTime(), root.at(1, 9, 45).getTime())
            compare(root.calls[1].args[2].getTime(), root.at(1, 10, 30).getTime())
        }

        function test_clickOnHoveredHandleDoesNotOpen() {
            const t = tile({ start: root.at(1, 10) }, { bottomEdgeResizable: true })
            const handle = handleOf(t, "bottomHandle")
            mouseMove(handle, 20, 3)
            mouseClick(handle, 20, 3)
            compare(root.calls.length, 0)
            mouseClick(t, 40, 40)
            compare(root.calls.map(c => c.name), ["open"])
        }

        // On the bottom handle's strip, with no mouse over the tile.
        function test_touchNeverResizes() {
            mouseMove(root, 1, 1)
            const t = tile({ start: root.at(1, 10), minutes: 30 }, { bottomEdgeResizable: true, height: 62 })
            const box = findChild(t, "appointment_1")
            const touch = touchEvent(box)
            touch.press(0, box, 20, box.height - 4).commit()
            verify(!t.resizing)
            touch.move(0, box, 20, box.height + 33).commit()
            verify(!t.resizing)
            compare(t.deltaMinutes, 0)
            touch.release(0, box, 20, box.height + 33).commit()
            compare(root.calls.filter(c => c.name === "resize").length, 0)
        }

        // A touch held on the tile reaches the haptics before the tile takes the press; a mouse does not.
        function test_holdGivesAnImpactOnlyByTouch_data() {
            return [
                { tag: "touch", touch: true, impacts: 1 },
                { tag: "mouse", touch: false, impacts: 0 },
            ]
        }
        function test_holdGivesAnImpactOnlyByTouch(data) {
            const t = tile({ start: root.at(1, 10) })
            const touch = touchEvent(t)
            if (data.touch) touch.press(0, t, 40, 40).commit()
            else mousePress(t, 40, 40)
            wait(700)
            compare(haptics.impacts, data.impacts)
            if (data.touch) touch.release(0, t, 40, 40).commit()
            else mouseRelease(t, 40, 40)
            compare(haptics.impacts, data.impacts)
            compare(haptics.clicks, 0)
        }

        // A touch moved at once drags nothing and gives no impact; the tile's press state made by the
        // touch lets a later mouse press drag at once.
        function test_aTouchMovedAtOnceDragsNothing() {
            const t = tile({ start: root.at(1, 10) })
            const touch = touchEvent(t)
            touch.press(0, t, 40, 40).commit()
            for (let i = 1; i <= 10; ++i) touch.move(0, t, 40 + 4 * i, 40 + 3 * i).commit()
            verify(!t.dragging)
            verify(!AppointmentTileValues.isDraggingAppointment)
            touch.release(0, t, 80, 70).commit()
            wait(700)
            compare(haptics.impacts, 0)
            mousePress(t, 40, 40)
            for (let i = 1; i <= 5; ++i) mouseMove(t, 40 + 4 * i, 40 + 3 * i, 5, Qt.LeftButton)
            verify(t.dragging)
            mouseRelease(t, 60, 55)
            verify(!t.dragging)
            wait(700)
            compare(haptics.impacts, 0)
        }

        // Each tile shows its tooltip while the pointer is over it, and only then.
        function test_theTooltipFollowsThePointerFromTileToTile() {
            const first = tile({ id: 21, start: root.at(1, 10) }, { width: 60 })
            const second = tile({ id: 22, start: root.at(1, 11), firstName: "Jonas", lastName: "Becker" },
                                { width: 60, x: 300 })
            const tip = t => findChild(t, "tileTooltip")
            const shown = t => !!tip(t) && tip(t).open
            mouseMove(root, 20, 20)
            verify(!shown(first) && !shown(second))
            mouseMove(first, 30, 40)
            tryVerify(() => shown(first))
            verify(!shown(second))
            compare(tip(first).rows[0].text, "Lena Wagner")
            // The bubble is drawn in the window, below the tile, in the tile's dark colour.
            const background = tip(first).bubbleBackground
            const p = background.mapToItem(root, 6, background.height / 2)
            verify(p.y > first.y + first.height)
            tryVerify(() => Qt.colorEqual(grabImage(root).pixel(p.x, p.y), first.model.darkColor))
            mouseMove(second, 30, 40)
            tryVerify(() => shown(second))
            verify(!shown(first))
            compare(tip(second).rows[0].text, "Jonas Becker")
            mouseMove(root, 20, 20)
            tryVerify(() => !shown(second))
            verify(!shown(first))
        }

        function test_touchTapOpens() {
            const t = tile({ start: root.at(1, 10) })
            const touch = touchEvent(t)
            touch.press(0, t, 40, 40).commit()
            touch.release(0, t, 40, 40).commit()
            compare(root.calls.map(c => c.name), ["open"])
        }

        function test_parallelModifierLetsOnlyNoShowAndSportTilesThrough() {
            const late = tile({ id: 3, start: root.at(1, 10), minutes: 30, status: "canceledLate", therapistId: 12 })
            const plain = tile({ id: 4, start: root.at(1, 10), minutes: 30, therapistId: 12 }, { x: 300 })
            const sport = tile({ id: 5, start: root.at(1, 10), minutes: 30, sportTherapist: true }, { x: 500 })
            samples.setParallelModifier(true)
            verify(!late.enabled)
            verify(plain.enabled)
            verify(!sport.enabled)
            mouseClick(late, 40, 40)
            compare(root.calls.length, 0)
            const box = findChild(late, "appointment_3")
            compare(box.width, 148)
            samples.setParallelHoverSlot(root.at(1, 10, 15), root.at(1, 10, 45), 12)
            compare(box.width, 74)
            compare(findChild(plain, "appointment_4").width, 148)
            // Another therapist's slot does not shrink it.
            samples.setParallelHoverSlot(root.at(1, 10, 15), root.at(1, 10, 45), 13)
            compare(box.width, 148)
            samples.setParallelModifier(false)
            verify(late.enabled)
        }
    }
}
