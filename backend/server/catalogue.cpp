#include "catalogue.h"

#include <nlohmann/json.hpp>

namespace halvex::backend {

void Catalogue::load(Pg& pg, const std::vector<std::string>& schemas) {
    std::string list = "{";
    for (std::size_t i = 0; i < schemas.size(); ++i) list += (i ? "," : "") + schemas[i];
    list += "}";
    std::map<std::pair<std::string, std::string>, Table> tables;
    std::map<std::pair<std::string, std::string>, Function> functions;

    const auto cols = pg.exec(
        "SELECT n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = ANY ($1::text[]) AND c.relkind IN ('r', 'v', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY n.nspname, c.relname, a.attnum",
        {list});
    for (int r = 0; r < cols.rows(); ++r) {
        auto& t = tables[{cols.text(r, 0), cols.text(r, 1)}];
        t.schema = cols.text(r, 0);
        t.name = cols.text(r, 1);
        t.columns.push_back({cols.text(r, 2), cols.text(r, 3)});
    }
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

    const auto fns = pg.exec(
        "SELECT n.nspname, p.proname, "
        "  to_json(coalesce(p.proargnames, '{}'::text[]))::text, "
        "  to_json(ARRAY(SELECT format_type(t, NULL) FROM unnest(p.proargtypes) WITH ORDINALITY AS u(t, o) ORDER BY o))::text, "
        "  p.pronargdefaults, format_type(p.prorettype, NULL), p.proretset "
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
            a.name = i < names.size() ? names[i].get<std::string>() : std::string();
            a.type = types[i].get<std::string>();
            a.hasDefault = int(i) >= int(types.size()) - defaults;
            f.args.push_back(a);
        }
        f.returnType = fns.text(r, 5);
        f.returnsSet = fns.text(r, 6) == "t";
        // Trigger functions and overloads are not callable over REST.
        if (f.returnType == "trigger") continue;
        functions[{f.schema, f.name}] = f;
    }
    std::unique_lock lock(m_mutex);
    m_tables = std::move(tables);
    m_functions = std::move(functions);
}

std::optional<Table> Catalogue::table(const std::string& schema, const std::string& name) const {
    std::shared_lock lock(m_mutex);
    auto it = m_tables.find({schema, name});
    if (it == m_tables.end()) return std::nullopt;
    return it->second;
}

std::optional<Function> Catalogue::function(const std::string& schema, const std::string& name) const {
    std::shared_lock lock(m_mutex);
    auto it = m_functions.find({schema, name});
    if (it == m_functions.end()) return std::nullopt;
    return it->second;
}

}  // namespace halvex::backend
