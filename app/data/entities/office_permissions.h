#pragma once

#include "data/entities/enums/staff_enums.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace halvex {

using Json = nlohmann::ordered_json;

// The resolved rights of one role. Administrators hold every right; the other roles take each right
// from the practice's overrides ({"therapist": {"view_history": true}, …}) when it is a boolean there,
// and from the right's default otherwise.
class OfficePermissions {
public:
    // Never fails: malformed overrides fall back to the defaults.
    static OfficePermissions resolve(UserRole role, const std::optional<Json>& overrides);
    // The overrides with one right of one role set: a value equal to the default removes the key
    // (and the role when its object becomes empty). Other entries keep their place; the input is
    // not modified. The result may be an empty object.
    static Json withOverride(const std::optional<Json>& overrides, UserRole role, OfficePermission permission,
                             bool value);
    // All twelve rights.
    static const OfficePermissions& admin();

    UserRole role() const { return m_role; }
    // The granted rights in member order.
    std::vector<OfficePermission> permissions() const;
    bool can(OfficePermission p) const { return (m_granted >> unsigned(p)) & 1u; }

    friend bool operator==(const OfficePermissions& a, const OfficePermissions& b) {
        return a.m_role == b.m_role && a.m_granted == b.m_granted;
    }
    // Combines the role and the number of granted rights.
    std::size_t hash() const;

private:
    OfficePermissions(UserRole role, unsigned granted) : m_role(role), m_granted(granted) {}

    UserRole m_role;
    unsigned m_granted;  // bit i: the right with member index i
};

}  // namespace halvex

template <>
struct std::hash<halvex::OfficePermissions> {
    std::size_t operator()(const halvex::OfficePermissions& p) const { return p.hash(); }
};
