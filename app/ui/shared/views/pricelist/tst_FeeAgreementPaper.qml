import QtQuick
import QtTest
import Halvex

Item {
    id: top
    width: 800
    height: 900

    Component { id: paperComponent; FeeAgreementPaper { width: 600 } }

    function findAll(item, name, out) {
        if (!item) return out
        if (item.objectName === name) out.push(item)
        for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
        return out
    }
    function find(item, name) { return findAll(item, name, [])[0] || null }

    TestCase {
        name: "FeeAgreementPaper"
        when: windowShown

        function test_rowsAsThePdfListsThem() {
            const paper = createTemporaryObject(paperComponent, top, {
                rows: [{ name: "Erstbefund", count: 1, unitPriceCents: 4000 },
                       { name: "KG – Krankengymnastik", count: 10, unitPriceCents: 2550 },
                       { name: "Massage", count: 6, unitPriceCents: 5 }],
                place: "Freiburg", date: new Date(2025, 2, 5)
            })
            verify(paper)
            const names = findAll(paper, "rowName", []).map(t => t.text)
            compare(names, ["Erstbefund", "KG – Krankengymnastik", "Massage"])
            compare(findAll(paper, "rowQuantity", []).map(t => t.text), ["1 × 40,00 €", "10 × 25,50 €", "6 × 0,05 €"])
            compare(findAll(paper, "rowAmount", []).map(t => t.text), ["40,00 €", "255,00 €", "0,30 €"])
            compare(find(paper, "total").text, "295,30 €")
            compare(find(paper, "paperTitle").text, "Honorarvereinbarung")
            verify(find(paper, "appointmentText").text.indexOf("in voller Höhe — es sei denn") > 0)
            compare(find(paper, "placeText").text, "Freiburg, 05.03.2025")
            // Amounts stand in their 90 wide column at the right edge.
            const amount = findAll(paper, "rowAmount", [])[1]
            compare(amount.width, 90)
            compare(Math.round(amount.mapToItem(paper, amount.width, 0).x), 600 - 16)
        }

        function test_noRows() {
            const paper = createTemporaryObject(paperComponent, top, { rows: [] })
            compare(findAll(paper, "row", []).length, 0)
            compare(find(paper, "total").text, "0,00 €")
        }
    }
}
