/*
 * Reads tables, primary keys, functions and foreign keys of the given schemas from the PostgreSQL
 * system catalogue and answers lookups on them from memory. A load runs four queries into local
 * containers and swaps them in under the exclusive lock at the end. Lookups take the shared lock,
 * so they can run side by side and wait only for that swap. Until the first load has finished,
 * they find nothing.
 */
#include "catalogue.h"

#include <nlohmann/json.hpp>

namespace halvex::backend {

void Catalogue::load(Pg& pg, const std::vector<std::string>& schemas) {
    // Builds a text[] literal for $1, e.g. two schemas a and b become "{a,b}". The names are
    // joined unquoted, so they must be plain identifiers. An empty list gives "{}", which matches
    // no schema and leaves the catalogue empty.
    std::string list = "{";
    for (std::size_t i = 0; i < schemas.size(); ++i) list += (i ? "," : "") + schemas[i];
    list += "}";
    std::map<std::pair<std::string, std::string>, Table> tables;
    std::map<std::pair<std::string, std::string>, Function> functions;

    // Covers ordinary tables, views and partitioned tables. System columns have an attnum below 1,
    // and dropped columns keep their pg_attribute row, so both are filtered out.
    const auto cols = pg.exec(
        "SELECT n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = ANY ($1::text[]) AND c.relkind IN ('r', 'v', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY n.nspname, c.relname, a.attnum",
        {list});
    for (int r = 0; r < cols.rows(); ++r) {
        // One row arrives per column: the first creates the table's entry, later ones append in
        // attnum order.
        auto& t = tables[{cols.text(r, 0), cols.text(r, 1)}];
        t.schema = cols.text(r, 0);
        t.name = cols.text(r, 1);
        t.columns.push_back({cols.text(r, 2), cols.text(r, 3)});
    }
    // WITH ORDINALITY keeps the key's own column order, which can differ from the table's. Views
    // have no primary key index, so their primaryKey stays empty.
    const auto keys = pg.exec(
        "SELECT n.nspname, c.relname, a.attname FROM pg_index i "
        "JOIN pg_class c ON c.oid = i.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) ON true "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE i.indisprimary AND n.nspname = ANY ($1::text[]) ORDER BY n.nspname, c.relname, k.ord",
        {list});
    for (int r = 0; r < keys.rows(); ++r) {
        auto it = tables.find({keys.text(r, 0), keys.text(r, 1)});
        if (it != tables.end()) it->second.primaryKey.push_back(keys.text(r, 2));
    }

    // proargmodes is null when all arguments are plain IN arguments. Only then do proargnames and
    // proargtypes line up by index, as the loop below needs.
    const auto fns = pg.exec(
        "SELECT n.nspname, p.proname, "
        "  to_json(coalesce(p.proargnames, '{}'::text[]))::text, "
        "  to_json(ARRAY(SELECT format_type(t, NULL) FROM unnest(p.proargtypes) WITH ORDINALITY AS u(t, o) ORDER BY o))::text, "
        "  p.pronargdefaults, format_type(p.prorettype, NULL), p.proretset, p.provolatile "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = ANY ($1::text[]) AND p.prokind = 'f' AND p.proargmodes IS NULL",
        {list});
    for (int r = 0; r < fns.rows(); ++r) {
        Function f;
        f.schema = fns.text(r, 0);
        f.name = fns.text(r, 1);
        const auto names = nlohmann::json::parse(fns.text(r, 2));
        const auto types = nlohmann::json::parse(fns.text(r, 3));
        const int defaults = std::stoi(fns.text(r, 4));
        for (std::size_t i = 0; i < types.size(); ++i) {
            FunctionArg a;
            // A function declared without argument names yields an empty names array, so its
            // arguments get empty names.
            a.name = i < names.size() ? names[i].get<std::string>() : std::string();
            a.type = types[i].get<std::string>();
            // PostgreSQL allows defaults only on trailing arguments, so a count is enough: with 3
            // arguments and 1 default, only i = 2 passes.
            a.hasDefault = int(i) >= int(types.size()) - defaults;
            f.args.push_back(a);
        }
        f.returnType = fns.text(r, 5);
        f.returnsSet = fns.text(r, 6) == "t";
        f.volatility = fns.text(r, 7).empty() ? 'v' : fns.text(r, 7)[0];
        // Trigger functions and overloads are not callable over REST.
        if (f.returnType == "trigger") continue;
        functions[{f.schema, f.name}] = f;
    }
    std::vector<ForeignKey> foreignKeys;
    // Both ends of a key must lie in the served schemas. Ordering both column lists by position
    // keeps columns[i] paired with refColumns[i] in composite keys.
    const auto fks = pg.exec(
        "SELECT c.conname, n1.nspname, t1.relname, n2.nspname, t2.relname, "
        "  to_json(ARRAY(SELECT a.attname FROM unnest(c.conkey) WITH ORDINALITY AS k(n, o) "
        "                JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.n ORDER BY k.o))::text, "
        "  to_json(ARRAY(SELECT a.attname FROM unnest(c.confkey) WITH ORDINALITY AS k(n, o) "
        "                JOIN pg_attribute a ON a.attrelid = c.confrelid AND a.attnum = k.n ORDER BY k.o))::text "
        "FROM pg_constraint c JOIN pg_class t1 ON t1.oid = c.conrelid JOIN pg_namespace n1 ON n1.oid = t1.relnamespace "
        "JOIN pg_class t2 ON t2.oid = c.confrelid JOIN pg_namespace n2 ON n2.oid = t2.relnamespace "
        "WHERE c.contype = 'f' AND n1.nspname = ANY ($1::text[]) AND n2.nspname = ANY ($1::text[]) "
        "ORDER BY c.conname",
        {list});
    for (int r = 0; r < fks.rows(); ++r) {
        ForeignKey k{fks.text(r, 0), fks.text(r, 1), fks.text(r, 2), {}, fks.text(r, 3), fks.text(r, 4), {}};
        for (const auto& c : nlohmann::json::parse(fks.text(r, 5))) k.columns.push_back(c.get<std::string>());
        for (const auto& c : nlohmann::json::parse(fks.text(r, 6))) k.refColumns.push_back(c.get<std::string>());
        foreignKeys.push_back(std::move(k));
    }
    // Locked only after all queries and parsing, so readers never wait on the database, and an
    // exception before this point leaves the previous catalogue in place.
    std::unique_lock lock(m_mutex);
    m_tables = std::move(tables);
    m_functions = std::move(functions);
    m_foreignKeys = std::move(foreignKeys);
}

std::vector<Relationship> Catalogue::relationships(const Table& from, const std::string& to) const {
    std::shared_lock lock(m_mutex);
    std::vector<Relationship> out;
    for (const ForeignKey& k : m_foreignKeys) {
        // If orders references customers, going from orders gives toOne = true and from customers
        // false. A table referencing itself matches here first and is listed once, as to-one.
        // Several keys between the same tables give one entry each.
        if (k.schema == from.schema && k.table == from.name && k.refSchema == from.schema && k.refTable == to)
            out.push_back({k, true});
        else if (k.schema == from.schema && k.table == to && k.refSchema == from.schema && k.refTable == from.name)
            out.push_back({k, false});
    }
    return out;
}

std::optional<Table> Catalogue::table(const std::string& schema, const std::string& name) const {
    std::shared_lock lock(m_mutex);
    auto it = m_tables.find({schema, name});
    if (it == m_tables.end()) return std::nullopt;
    // Copied while the lock is still held, so the result stays valid after a reload.
    return it->second;
}

std::optional<Function> Catalogue::function(const std::string& schema, const std::string& name) const {
    std::shared_lock lock(m_mutex);
    auto it = m_functions.find({schema, name});
    if (it == m_functions.end()) return std::nullopt;
    return it->second;
}

}  // namespace halvex::backend
