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
    bool returnsVoid() const { return returnType == "void"; }
};

// The tables, columns and functions of the served schemas, read from the system catalogue. Names from
// requests are only ever used after they were found here. Shared by the gateway's workers: a reload
// replaces the maps whole, lookups return copies.
class Catalogue {
public:
    void load(Pg& pg, const std::vector<std::string>& schemas);
    std::optional<Table> table(const std::string& schema, const std::string& name) const;
    std::optional<Function> function(const std::string& schema, const std::string& name) const;

private:
    mutable std::shared_mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Table> m_tables;
    std::map<std::pair<std::string, std::string>, Function> m_functions;
};

}  // namespace halvex::backend
