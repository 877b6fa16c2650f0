#pragma once

#include "pg.h"

#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace halvex::backend {

struct Column {
    std::string name;
    std::string type;  // format_type, e.g. "bigint", "timestamp with time zone"
};

struct Table {
    std::string schema;
    std::string name;
    std::vector<Column> columns;
    std::vector<std::string> primaryKey;
    const Column* column(const std::string& n) const {
        for (const auto& c : columns)
            if (c.name == n) return &c;
        return nullptr;
    }
};

struct FunctionArg {
    std::string name;
    std::string type;
    bool hasDefault = false;
};

struct Function {
    std::string schema;
    std::string name;
    std::vector<FunctionArg> args;
    std::string returnType;
    bool returnsSet = false;
    char volatility = 'v';  // 'i' immutable, 's' stable, 'v' volatile
    bool returnsVoid() const { return returnType == "void"; }
};

// A foreign key: columns of `table` that reference `refColumns` of `refTable`, in pairs.
struct ForeignKey {
    std::string name;
    std::string schema, table;
    std::vector<std::string> columns;
    std::string refSchema, refTable;
    std::vector<std::string> refColumns;
};

// How a table reaches another one over a foreign key: to one row (the table holds the key) or to many
// (the other table holds it).
struct Relationship {
    ForeignKey key;
    bool toOne = true;
};

// The tables, columns and functions of the served schemas, read from the system catalogue. Names from
// requests are only ever used after they were found here. Shared by the gateway's workers: a reload
// replaces the maps whole, lookups return copies.
class Catalogue {
public:
    void load(Pg& pg, const std::vector<std::string>& schemas);
    std::optional<Table> table(const std::string& schema, const std::string& name) const;
    std::optional<Function> function(const std::string& schema, const std::string& name) const;
    // The relationships between a table and another table of the same schema.
    std::vector<Relationship> relationships(const Table& from, const std::string& to) const;

private:
    mutable std::shared_mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Table> m_tables;
    std::map<std::pair<std::string, std::string>, Function> m_functions;
    std::vector<ForeignKey> m_foreignKeys;
};

}  // namespace halvex::backend
