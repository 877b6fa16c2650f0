#pragma once

#include "catalogue.h"

#include <string>
#include <vector>

namespace halvex::backend {

// One item of a request's select list: "*", a column ("name", "alias:name") or a resource embedded over
// a foreign key ("alias:table!hint!inner(items)").
struct SelectItem {
    std::string alias;   // the key in the answer; the column's or table's name unless renamed
    std::string column;  // a column or "*"; empty for an embedded resource
    std::string table;   // the embedded table
    std::string hint;    // the foreign key's name or one of its columns, when the tables share several
    bool inner = false;  // rows without an embedded row are left out
    std::vector<SelectItem> items;
};

// The items of a select parameter; ApiError PGRST100 when it cannot be read. Empty or "*" gives "*".
std::vector<SelectItem> parseSelect(const std::string& raw);

// A select list over the table read as `alias`, in SQL: the columns, and for each embedded resource a
// subquery of its own table, so that the embedded table's own row-level security decides which of its
// rows appear. `inner` receives the conditions that embeddings marked inner put on the table's rows.
struct SelectSql {
    std::string list;
    std::vector<std::string> inner;
};
SelectSql selectSql(const Catalogue& catalogue, const Table& table, const std::string& alias,
                    const std::vector<SelectItem>& items);

}  // namespace halvex::backend
