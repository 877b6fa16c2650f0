#pragma once

// What the pages of the calendar helpers share: the tiles the day columns under an item have built
// (their event repeaters' counts) and a lookup of an item by its object name. Closes the page's root.
namespace halvex::bench {

inline constexpr const char* kWeekPageFunctions = R"(
    function countTiles(item) {
        let n = 0
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.objectName === "timelineHeaderBar") continue
            if (c.objectName === "timelineEvents") {
                for (let j = 0; j < c.children.length; ++j)
                    if (c.children[j].itemAt !== undefined) n += c.children[j].count
                continue
            }
            n += countTiles(c)
        }
        return n
    }
    function findByName(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const f = findByName(item.children[i], name)
            if (f) return f
        }
        return null
    }
}
)";

}  // namespace halvex::bench
