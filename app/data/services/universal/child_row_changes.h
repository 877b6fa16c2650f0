#pragma once

#include "data/services/universal/base_universal_writes.h"

#include <string>
#include <vector>

namespace halvex {

// One desk's change of a parent's child rows, line by line, as save_child_rows_from takes it: `rows`
// holds the changed lines (with their id) and the new ones (without), `base` the changed and removed
// lines as they were loaded. Lines left as they were appear in neither.
// How a wanted line without an id finds its loaded line: by its content too (a plan rebuilt from its
// values), or only by id (lines whose order is their ids: a new line must not take a removed line's id).
enum class LineMatching { byIdOrContent, byIdOnly };

struct ChildRowChanges {
    Json base = Json::array();
    Json rows = Json::array();
    bool empty() const { return base.empty() && rows.empty(); }
};

namespace detail {

// What a line holds: its backend row without id, parent, practice and time stamps.
inline Json lineContentOf(Json row, const std::string& parentColumn) {
    if (!row.is_object()) return row;
    for (const char* column : {"id", "created_at", "updated_at", "office_id"}) row.erase(column);
    row.erase(parentColumn);
    return row;
}

}  // namespace detail

// The change from `base` (the live lines the desk loaded) to `children` (the lines it wants). A child
// keeps its line when it names a loaded id, else (unless `matching` is byIdOnly) it takes a loaded
// line of the same content; a child
// naming an id that was not loaded is sent as a change of that line, with only its id as base (refused
// when the line is gone). A kept line whose content differs is changed; loaded lines no child kept are
// removed; the other children are new lines.
template <typename T>
ChildRowChanges childRowChangesOf(const std::vector<T>& children, const std::vector<T>& base,
                                  const QString& parentColumn, qint64 parentId,
                                  LineMatching matching = LineMatching::byIdOrContent) {
    const std::string column = parentColumn.toStdString();
    std::vector<Json> loaded, loadedContent;
    for (const T& b : base) {
        const auto id = recordIdOf(b);
        Json row = b.toJson();
        if (!id || *id <= 0 || detail::markedDeleted(row)) continue;
        loadedContent.push_back(detail::lineContentOf(row, column));
        loaded.push_back(std::move(row));
    }
    const auto loadedIndex = [&](qint64 id) {
        for (std::size_t j = 0; j < loaded.size(); ++j)
            if (loaded[j]["id"] == id) return int(j);
        return -1;
    };
    std::vector<bool> kept(loaded.size(), false);
    std::vector<int> lineOf(children.size(), -1);
    std::vector<bool> foreign(children.size(), false);
    std::vector<Json> wanted, wantedContent;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Json row = detail::insertRowOf(children[i]);
        row[column] = parentId;
        wantedContent.push_back(detail::lineContentOf(row, column));
        wanted.push_back(std::move(row));
        const auto id = recordIdOf(children[i]);
        if (!id || *id <= 0) continue;
        const int j = loadedIndex(*id);
        if (j >= 0 && !kept[std::size_t(j)]) {
            lineOf[i] = j;
            kept[std::size_t(j)] = true;
        } else {
            foreign[i] = true;
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (matching == LineMatching::byIdOnly) break;
        if (lineOf[i] >= 0 || foreign[i] || detail::markedDeleted(wanted[i])) continue;
        for (std::size_t j = 0; j < loaded.size(); ++j)
            if (!kept[j] && loadedContent[j] == wantedContent[i]) {
                lineOf[i] = int(j);
                kept[j] = true;
                break;
            }
    }
    ChildRowChanges changes;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (foreign[i]) {
            const Json id = *recordIdOf(children[i]);
            wanted[i]["id"] = id;
            changes.rows.push_back(std::move(wanted[i]));
            changes.base.push_back(Json{{"id", id}});
            continue;
        }
        const int j = lineOf[i];
        if (j < 0) {
            if (!detail::markedDeleted(wanted[i])) changes.rows.push_back(std::move(wanted[i]));
            continue;
        }
        if (detail::markedDeleted(wanted[i])) {
            kept[std::size_t(j)] = false;
            continue;
        }
        if (wantedContent[i] == loadedContent[std::size_t(j)]) continue;
        wanted[i]["id"] = loaded[std::size_t(j)]["id"];
        changes.rows.push_back(std::move(wanted[i]));
        changes.base.push_back(loaded[std::size_t(j)]);
    }
    for (std::size_t j = 0; j < loaded.size(); ++j)
        if (!kept[j]) changes.base.push_back(loaded[j]);
    return changes;
}

}  // namespace halvex
