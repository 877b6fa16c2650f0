import QtQuick
import QtTest
import Halvex

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: line
        BrandSubline { width: 120 }
    }

    TestCase {
        name: "BrandSubline"
        when: windowShown

        // The letters in order, evenly spaced: the first at 2 px, the last ending 2 px before the right edge.
        function checkSpread(subline) {
            const letters = []
            for (let i = 0; i < subline.children.length; ++i)
                if (subline.children[i].text !== undefined) letters.push(subline.children[i])
            compare(letters.length, 7)
            letters.sort((a, b) => a.index - b.index)
            fuzzyCompare(letters[0].x, 2, 0.01)
            const last = letters[6]
            fuzzyCompare(last.x + last.implicitWidth, subline.width - 2, 0.01)
            const gap = letters[1].x - (letters[0].x + letters[0].implicitWidth)
            for (let i = 1; i < 7; ++i)
                fuzzyCompare(letters[i].x - (letters[i - 1].x + letters[i - 1].implicitWidth), gap, 0.01)
        }

        function test_lettersSpreadOverTheWidth_data() {
            return [{ tag: "made at once", asynchronous: false }, { tag: "incubated", asynchronous: true }]
        }
        function test_lettersSpreadOverTheWidth(data) {
            let subline
            if (data.asynchronous) {
                const incubator = line.incubateObject(root, {})
                tryVerify(() => incubator.status === Component.Ready, 5000)
                subline = incubator.object
            } else {
                subline = createTemporaryObject(line, root)
            }
            verify(subline)
            checkSpread(subline)
            subline.width = 200
            checkSpread(subline)
            if (data.asynchronous) subline.destroy()
        }
    }
}
