/*
 * Turns a select parameter into SQL in two steps: the text is parsed into a tree of SelectItem,
 * then the tree is checked against the catalogue and written as a select list. Parsing refuses
 * only bad syntax; unknown columns and relationships come to light in the second step. An embedded
 * resource becomes a correlated subquery that yields JSON, its own list built by the same code one
 * level down. Conditions from !inner resources travel upwards beside the list, because they belong
 * in the WHERE of the enclosing query. Refusals are thrown as ApiError.
 */
#include "rest_select.h"

#include "pg.h"
#include "rest_api.h"

#include <algorithm>

namespace halvex::backend {

namespace {

// Embedded resources nest at most this deep.
constexpr int kMaxEmbedDepth = 8;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

ApiError unreadable(const std::string& raw) {
    return ApiError::postgrest(400, "PGRST100", "failed to parse select parameter (" + raw + ")");
}

// Refuses the characters of the select syntax, so leftovers such as a second colon or a "->" path
// fail here instead of becoming part of a name. With '*' refused too, a column of "*" can only
// come from the bare star.
bool plainName(const std::string& s) {
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
        return c == '"' || c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '.' || c == ':' ||
               c == '!' || c == '-' || c == '>' || c == '*';
    });
}

// The parts of a list separated by commas outside parentheses.
std::vector<std::string> topLevel(const std::string& text, const std::string& raw) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) throw unreadable(raw);
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (depth != 0) throw unreadable(raw);
    // The last part is kept even when empty, so "a," gives "a" and "", and parseList can refuse
    // the stray comma.
    out.push_back(cur);
    return out;
}

// Declared ahead because parseItem and parseList call each other, one level deeper for each pair
// of parentheses.
std::vector<SelectItem> parseList(const std::string& text, const std::string& raw, int depth);

SelectItem parseItem(const std::string& text, const std::string& raw, int depth) {
    const std::string t = trim(text);
    SelectItem item;
    if (t == "*") {
        item.column = item.alias = "*";
        return item;
    }
    std::string head = t;
    const auto open = t.find('(');
    const bool embedded = open != std::string::npos;
    std::string inside;
    if (embedded) {
        // The depth check also bounds the recursion. The closing parenthesis must end the item,
        // which keeps the length computed for the inside from going below zero.
        if (t.back() != ')' || depth >= kMaxEmbedDepth) throw unreadable(raw);
        head = trim(t.substr(0, open));
        inside = t.substr(open + 1, t.size() - open - 2);
    }
    // Only the part before the parenthesis is searched, so a colon inside "pet(n:name)" is left
    // for the nested item.
    if (const auto colon = head.find(':'); colon != std::string::npos) {
        item.alias = trim(head.substr(0, colon));
        head = trim(head.substr(colon + 1));
        if (!plainName(item.alias)) throw unreadable(raw);
    }
    std::vector<std::string> marks;
    // Each pass cuts one mark out of the head: "pet!inner!fk" gives "inner" and leaves "pet!fk",
    // then gives "fk" and leaves "pet".
    for (std::size_t at = head.find('!'); at != std::string::npos; at = head.find('!')) {
        const auto next = head.find('!', at + 1);
        marks.push_back(trim(head.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1)));
        head = head.substr(0, at) + (next == std::string::npos ? std::string() : head.substr(next));
    }
    const std::string name = trim(head);
    if (!plainName(name)) throw unreadable(raw);
    if (item.alias.empty()) item.alias = name;
    if (!embedded) {
        if (!marks.empty()) throw unreadable(raw);
        item.column = name;
        return item;
    }
    // An embedded item leaves column empty, which is how Builder tells it from a column.
    item.table = name;
    for (const std::string& m : marks) {
        // Of several join words the last wins, but a second hint is refused.
        if (m == "inner") item.inner = true;
        else if (m == "left") item.inner = false;
        else if (plainName(m) && item.hint.empty()) item.hint = m;
        else throw unreadable(raw);
    }
    item.items = parseList(inside, raw, depth + 1);
    return item;
}

std::vector<SelectItem> parseList(const std::string& text, const std::string& raw, int depth) {
    std::vector<SelectItem> out;
    for (const std::string& part : topLevel(text, raw)) {
        // Also refuses empty parentheses, since "pet()" arrives here as one empty part.
        if (trim(part).empty()) throw unreadable(raw);
        out.push_back(parseItem(part, raw, depth));
    }
    return out;
}

std::string qualified(const Table& t) { return Pg::quoteIdent(t.schema) + "." + Pg::quoteIdent(t.name); }

struct Builder {
    const Catalogue& catalogue;
    // Shared by all levels of one statement, so no two subqueries get the same alias and an inner
    // one cannot hide an outer one.
    int embedded = 0;

    SelectSql build(const Table& t, const std::string& alias, const std::vector<SelectItem>& items) {
        SelectSql out;
        auto add = [&](const std::string& e) { out.list += (out.list.empty() ? "" : ", ") + e; };
        for (const SelectItem& item : items) {
            if (item.column == "*") {
                add(alias + ".*");
            } else if (!item.column.empty()) {
                if (!t.column(item.column))
                    throw ApiError::postgrest(400, "42703", "column " + t.name + "." + item.column + " does not exist");
                add(alias + "." + Pg::quoteIdent(item.column) + " AS " + Pg::quoteIdent(item.alias));
            } else {
                embed(t, alias, item, out, add);
            }
        }
        return out;
    }

    template <typename Add>
    void embed(const Table& t, const std::string& alias, const SelectItem& item, SelectSql& out, Add&& add) {
        // Looked up in the enclosing table's schema, so an embed never crosses schemas. found is
        // filled only when target is set, which the later dereference relies on.
        const auto target = catalogue.table(t.schema, item.table);
        std::vector<Relationship> found;
        if (target) {
            for (Relationship& r : catalogue.relationships(t, item.table)) {
                const auto& cols = r.key.columns;
                // A hint may be the foreign key's name or one of its columns.
                if (item.hint.empty() || r.key.name == item.hint || std::find(cols.begin(), cols.end(), item.hint) != cols.end())
                    found.push_back(std::move(r));
            }
        }
        if (found.empty())
            throw ApiError::postgrest(400, "PGRST200", "Could not find a relationship between '" + t.name + "' and '" + item.table +
                                                           "' in the schema cache",
                                      "Searched for a foreign key relationship between '" + t.name + "' and '" + item.table +
                                          "' in the schema '" + t.schema + "', but no matches were found.");
        if (found.size() > 1)
            throw ApiError::postgrest(300, "PGRST201", "Could not embed because more than one relationship was found for '" +
                                                           t.name + "' and '" + item.table + "'",
                                      nullptr, "Name the foreign key after '!' to choose one of them.");
        const Relationship& r = found.front();
        // Taken before the nested build, which advances the counter.
        const std::string n = std::to_string(++embedded);
        const std::string e = "_e" + n, j = "_j" + n;
        std::string where;
        for (std::size_t i = 0; i < r.key.columns.size(); ++i) {
            // For a to-one embed the enclosing table holds the foreign key; otherwise the embedded
            // table does and the two sides swap. Columns pair up by position, so a composite key
            // gives one equality for each pair.
            const std::string& mine = r.toOne ? r.key.columns[i] : r.key.refColumns[i];
            const std::string& theirs = r.toOne ? r.key.refColumns[i] : r.key.columns[i];
            where += (where.empty() ? "" : " AND ") + e + "." + Pg::quoteIdent(theirs) + " = " + alias + "." + Pg::quoteIdent(mine);
        }
        const SelectSql child = build(*target, e, item.items);
        // Must precede from, which serves both the rows and the EXISTS below: a nested !inner then
        // narrows this resource in both.
        for (const std::string& c : child.inner) where += " AND " + c;
        const std::string from = " FROM " + qualified(*target) + " AS " + e + " WHERE " + where;
        const std::string rows = "(SELECT " + child.list + from + ") AS " + j;
        // Without the coalesce, json_agg over no rows would give null instead of an empty array; a
        // to-one embed without a match does give null.
        add(std::string("(SELECT ") + (r.toOne ? "to_json(" + j + ")" : "coalesce(json_agg(" + j + "), '[]')") + " FROM " + rows +
            ") AS " + Pg::quoteIdent(item.alias));
        // An enclosing row without a match is dropped only through this condition; the subquery in
        // the list alone would keep it.
        if (item.inner) out.inner.push_back("EXISTS (SELECT 1" + from + ")");
    }
};

}  // namespace

std::vector<SelectItem> parseSelect(const std::string& raw) {
    if (trim(raw).empty()) return parseList("*", raw, 0);
    return parseList(raw, raw, 0);
}

// alias goes into the SQL unquoted, so it must be a plain identifier, and not one of the generated
// _e or _j names. The result's inner conditions must be joined to the WHERE over this table for
// !inner to take effect.
SelectSql selectSql(const Catalogue& catalogue, const Table& table, const std::string& alias,
                    const std::vector<SelectItem>& items) {
    Builder b{catalogue};
    return b.build(table, alias, items);
}

}  // namespace halvex::backend
