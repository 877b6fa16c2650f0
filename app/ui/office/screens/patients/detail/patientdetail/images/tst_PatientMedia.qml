import QtQuick
import QtTest
import Halvex
import HalvexTest

// The media tab (filtering, the full-list index, list and empty states) and the media viewer (keys,
// buttons, clamping while a page animates) over sample media; the video item over a fake player.
Item {
    id: root
    width: 1200
    height: 900

    TestPatientDetail { id: samples }
    TestKeys { id: keys }

    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: pageComponent; PatientDetailPage {} }
    Component { id: tabComponent; PatientImagesTab { width: 1200; height: 800 } }
    Component {
        id: viewerComponent
        PatientImageViewerScreen { anchors.fill: parent; navigator: nav }
    }
    // The interface of the video item's player, recording what the item asks of it.
    Component {
        id: fakePlayerComponent
        QtObject {
            property bool ready: true
            property bool failed: false
            property bool playing: false
            property real position: 2500
            property real duration: 10000
            property real volume: 1
            property real bufferedFraction: 0.6
            property real rate: 1
            property var seeks: []
            function play() { playing = true }
            function pause() { playing = false }
            function seek(ms) { seeks = seeks.concat([ms]) }
            function setVolume(v) { volume = v }
            function setPlaybackRate(r) { rate = r }
        }
    }
    Component { id: videoComponent; VideoPlayerItem { width: 600; height: 500 } }
    DialogLayer {}

    TestCase {
        name: "PatientMedia"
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
        function findAll(item, name, out) {
            out = out || []
            if (item.objectName === name && item.visible) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }
        function tab(kind) {
            const page = createTemporaryObject(pageComponent, root)
            samples.fill(page, kind)
            return createTemporaryObject(tabComponent, root, { model: page })
        }
        function titles(t) { return t.rows.map(r => r.title) }

        function test_search_and_chips_filter_by_kind_and_title() {
            const t = tab("media")
            compare(t.rows.length, 6)
            verify(find(t, "mediaHeader"))
            compare(findAll(t, "imageTile").length, 6)

            t.search.text = "  KNIE "
            compare(titles(t), ["Knie links", "Befund Knie"])
            t.search.text = "x"
            compare(t.rows.length, 0)
            verify(find(t, "mediaEmpty"))
            verify(find(t, "mediaHeader"), "an active search keeps the header so it can be undone")
            t.search.text = ""

            // Chips: videos and documents (a .PDF stored as "image" counts as a document).
            find(t, "mediaSearch").filterAction()
            verify(find(t, "mediaFilterRow"))
            mouseClick(find(t, "mediaChip_video"))
            mouseClick(find(t, "mediaChip_document"))
            compare(t.rows.map(r => r.index), [2, 3, 5])
            mouseClick(find(t, "mediaChip_video"))
            mouseClick(find(t, "mediaChip_document"))
            compare(t.rows.length, 6)
        }

        function test_a_tile_opens_by_its_index_in_the_full_list() {
            const t = tab("media")
            const opened = []
            t.opened.connect(i => opened.push(i))
            t.selectedTypes = ["document"]
            compare(t.rows.map(r => r.index), [3, 5])
            const tiles = findAll(t, "imageTile")
            compare(tiles.length, 2)
            mouseClick(tiles[1])
            compare(opened, [5])

            // A picture without address cannot be opened.
            t.selectedTypes = []
            t.search.text = "Adresse"
            compare(t.rows.length, 1)
            verify(find(findAll(t, "imageTile")[0], "tilePlaceholder"))
            mouseClick(findAll(t, "imageTile")[0])
            compare(opened, [5])
        }

        function test_the_list_names_untitled_media_by_kind() {
            const t = tab("media")
            find(t, "mediaSearch").filterAction()
            mouseClick(find(t, "mediaViewToggle"))
            verify(t.listView)
            tryVerify(() => findAll(t, "mediaRow").length === 6)
            const rows = findAll(t, "mediaRow")
            // Laid out one below the other before a row is tapped.
            tryVerify(() => rows[1].mapToItem(t, 0, 0).y > rows[0].mapToItem(t, 0, 0).y)
            compare(t.rows.map(r => r.listTitle), ["Knie links", "Ohne Titel", "Gangbild", "Befund Knie", "Ohne Adresse", "Dokument"])
            const opened = []
            t.opened.connect(i => opened.push(i))
            mouseClick(rows[1])
            compare(opened, [1])
        }

        function test_no_media_shows_only_the_empty_text() {
            const t = tab("mediaEmpty")
            compare(t.rows.length, 0)
            verify(!find(t, "mediaHeader"))
            verify(find(t, "mediaEmpty"))
        }

        function viewer(kind) {
            const s = createTemporaryObject(viewerComponent, root)
            samples.fillViewer(s.model, kind)
            wait(0)
            return s
        }
        function pagesOf(s) { return find(s, "viewerPages") }
        // The pages have come to rest on the current one (they move there in 250 ms).
        function atRest(pages) { return pages.currentItem !== null && Math.abs(pages.contentX - pages.currentItem.x) < 0.5 }

        function test_the_viewer_starts_at_its_clamped_index_with_the_buttons_at_the_ends() {
            const s = viewer("last")
            compare(s.model.currentIndex, 5)
            compare(s.model.title, "Bild 6 / 6 — 12.01.2026")
            tryCompare(pagesOf(s), "currentIndex", 5)
            verify(find(s, "viewerPrevious"))
            verify(!find(s, "viewerNext"))
            mouseClick(find(s, "viewerPrevious").children[0])
            tryCompare(s.model, "currentIndex", 4)
            verify(find(s, "viewerNext"))

            const first = viewer("picture")
            verify(!find(first, "viewerPrevious"))
            verify(find(first, "viewerNext"))
        }

        function test_arrow_and_page_keys_page_without_wrapping() {
            const s = viewer("picture")
            const keysItem = find(s, "image viewer keys")
            verify(keysItem)
            tryVerify(() => keysItem.activeFocus)
            keyClick(Qt.Key_Right)
            tryCompare(s.model, "currentIndex", 1)
            compare(s.model.title.indexOf("Bild 2 / 6"), 0)
            keyClick(Qt.Key_PageDown)
            tryCompare(s.model, "currentIndex", 2)
            compare(s.model.title.indexOf("Video 3 / 6"), 0)
            keyClick(Qt.Key_PageUp)
            tryCompare(s.model, "currentIndex", 1)
            keyClick(Qt.Key_Left)
            tryCompare(s.model, "currentIndex", 0)
            keyClick(Qt.Key_Left)
            wait(300)
            compare(s.model.currentIndex, 0)
            // A release alone does nothing; a held key keeps paging.
            keyRelease(Qt.Key_Right)
            wait(50)
            compare(s.model.currentIndex, 0)
            for (let i = 0; i < 8; ++i) keys.press(keysItem, Qt.Key_Right, i > 0)
            tryCompare(s.model, "currentIndex", 5)
            tryCompare(pagesOf(s), "currentIndex", 5)
            tryVerify(() => atRest(pagesOf(s)))
        }

        function test_a_shrinking_list_clamps_the_index_also_during_the_page_animation() {
            const s = viewer("picture")
            const pages = pagesOf(s)
            tryVerify(() => find(s, "image viewer keys").activeFocus)
            for (let i = 1; i <= 3; ++i) {
                keyClick(Qt.Key_Right)
                tryCompare(s.model, "currentIndex", i)
                tryVerify(() => pages.currentIndex === i && atRest(pages), 5000, "at rest on page " + i)
            }
            keyClick(Qt.Key_Right)  // animating towards 4
            samples.setViewerMedia(s.model, 2)
            compare(s.model.currentIndex, 1)
            tryVerify(() => atRest(pages), 5000, "the page animation ended")
            compare(s.model.currentIndex, 1)
            compare(pages.currentIndex, 1)
            compare(pages.count, 2)
            verify(!find(s, "viewerNext"))
            samples.setViewerMedia(s.model, 0)
            compare(s.model.currentIndex, 0)
            compare(s.model.title, "Bilder / Videos")
            verify(find(s, "viewerEmpty"))
        }

        function test_the_video_item_plays_mutes_and_slows_down() {
            const player = createTemporaryObject(fakePlayerComponent, root)
            const v = createTemporaryObject(videoComponent, root, { player: player })
            verify(find(v, "videoPlayGlyph"))
            mouseClick(find(v, "videoPlayPause"))
            verify(player.playing)
            verify(!find(v, "videoPlayGlyph"))
            mouseClick(v, 300, 150)  // a tap on the video itself
            verify(!player.playing)
            mouseClick(find(v, "videoControls"), 5, 50)  // the panel beside its buttons
            verify(!player.playing)

            mouseClick(find(v, "videoSound"))
            compare(player.volume, 0)
            player.volume = 0.4
            mouseClick(find(v, "videoSound"))
            compare(player.volume, 0)
            mouseClick(find(v, "videoSound"))
            compare(player.volume, 1)

            mouseClick(find(v, "videoSpeed_0.25"))
            compare(player.rate, 0.25)
            compare(v.speed, 0.25)
            mouseClick(find(v, "videoSpeed_1"))
            compare(player.rate, 1)

            // The bar: played and buffered parts; a press seeks to its place.
            const bar = find(v, "roundedVideoProgress")
            fuzzyCompare(find(bar, "progressPlayed").width, (bar.width - 16) * 0.25, 0.5)
            fuzzyCompare(find(bar, "progressBuffered").width, (bar.width - 16) * 0.6, 0.5)
            wait(600)  // not a double click after the chip
            mousePress(bar, 8 + (bar.width - 16) / 2, 10)
            mouseRelease(bar, 8 + (bar.width - 16) / 2, 10)
            compare(player.seeks[0], 5000)

            player.failed = true
            verify(find(v, "videoError"))
            verify(!find(v, "videoControls"))
        }
    }
}
