/*
 * Works out which rights a role holds and edits the stored overrides that change them. resolve()
 * folds overrides and defaults into a bit mask indexed by right, which can(), permissions(),
 * equality and hash() then read. withOverride() is the writing side: it stores a right only where
 * it deviates from defaultFor(), so a right without an entry follows its default.
 */
#include "data/entities/office_permissions.h"

#include <bit>

namespace halvex {

namespace {

std::string key(OfficePermission p) { return storedText(p).toStdString(); }
std::string key(UserRole r) { return storedText(r).toStdString(); }

}  // namespace

OfficePermissions OfficePermissions::resolve(UserRole role, const std::optional<Json>& overrides) {
    if (role == UserRole::admin) return admin();
    static const Json empty = Json::object();
    // Points at the role's object inside the overrides or at the static empty one, so the loop
    // needs no separate case for missing overrides.
    const Json* entry = &empty;
    if (overrides && overrides->is_object()) {
        const auto it = overrides->find(key(role));
        if (it != overrides->end() && it->is_object()) entry = &*it;
    }
    unsigned granted = 0;
    for (const auto p : enumMembers<OfficePermission>()) {
        const auto it = entry->find(key(p));
        const bool on = it != entry->end() && it->is_boolean() ? it->get<bool>() : defaultFor(p, role);
        if (on) granted |= 1u << unsigned(p);
    }
    return OfficePermissions(role, granted);
}

Json OfficePermissions::withOverride(const std::optional<Json>& overrides, UserRole role, OfficePermission permission,
                                     bool value) {
    Json result = overrides && overrides->is_object() ? *overrides : Json::object();
    const std::string roleKey = key(role);
    const auto existing = result.find(roleKey);
    Json roleObject = existing != result.end() && existing->is_object() ? *existing : Json::object();
    if (value == defaultFor(permission, role))
        roleObject.erase(key(permission));
    else
        roleObject[key(permission)] = value;
    if (roleObject.empty())
        result.erase(roleKey);
    else
        result[roleKey] = std::move(roleObject);
    return result;
}

const OfficePermissions& OfficePermissions::admin() {
    // With twelve members this is (1 << 12) - 1 = 4095: bits 0 to 11 set.
    static const OfficePermissions all(UserRole::admin, (1u << EnumTable<OfficePermission>::entries.size()) - 1);
    return all;
}

std::vector<OfficePermission> OfficePermissions::permissions() const {
    std::vector<OfficePermission> out;
    for (const auto p : enumMembers<OfficePermission>())
        if (can(p)) out.push_back(p);
    return out;
}

std::size_t OfficePermissions::hash() const {
    // Masks with equally many rights share a hash for one role; operator== tells them apart.
    return std::size_t(m_role) * 31u + std::size_t(std::popcount(m_granted));
}

}  // namespace halvex
