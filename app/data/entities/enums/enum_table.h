#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <vector>

namespace halvex {

// An optional text argument of the parsers; absent is std::nullopt.
using OptText = std::optional<QStringView>;

// Each enumeration specialises EnumTable with `typeName` and `entries`: one entry per member, in
// declaration order, each with at least `member`, `name` (the declared name), `stored` (the stored
// text) and `label` (the German label).
template <typename E>
struct EnumTable;

template <typename E>
concept TabledEnum = std::is_enum_v<E> && requires {
    EnumTable<E>::typeName;
    EnumTable<E>::entries;
};

template <TabledEnum E>
constexpr const auto& enumEntry(E e) {
    return EnumTable<E>::entries[std::size_t(e)];
}

// The members in declaration order.
template <TabledEnum E>
std::vector<E> enumMembers() {
    std::vector<E> out;
    out.reserve(EnumTable<E>::entries.size());
    for (const auto& e : EnumTable<E>::entries) out.push_back(e.member);
    return out;
}

template <TabledEnum E>
QString enumName(E e) {
    return enumEntry(e).name.toString();
}
template <TabledEnum E>
QString storedText(E e) {
    return enumEntry(e).stored.toString();
}
template <TabledEnum E>
QString label(E e) {
    return enumEntry(e).label.toString();
}
// "AppointmentStatus.planned": the enumeration's name, a dot and the member's name.
template <TabledEnum E>
QString enumTextForm(E e) {
    return EnumTable<E>::typeName.toString() + u'.' + enumEntry(e).name.toString();
}

// The first member whose stored text equals the text exactly.
template <TabledEnum E>
std::optional<E> fromStoredExact(OptText text) {
    if (!text) return std::nullopt;
    for (const auto& e : EnumTable<E>::entries)
        if (e.stored == *text) return e.member;
    return std::nullopt;
}

// The first member whose stored text equals the text trimmed and lower-cased.
template <TabledEnum E>
std::optional<E> fromStoredTrimmedLower(OptText text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed().toString().toLower();
    for (const auto& e : EnumTable<E>::entries)
        if (e.stored == t) return e.member;
    return std::nullopt;
}

// The first member whose declared name equals the text exactly.
template <TabledEnum E>
std::optional<E> fromNameExact(OptText text) {
    if (!text) return std::nullopt;
    for (const auto& e : EnumTable<E>::entries)
        if (e.name == *text) return e.member;
    return std::nullopt;
}

// Trimmed and lower-cased, absent read as the empty text.
inline QString trimmedLower(OptText text) { return text ? text->trimmed().toString().toLower() : QString(); }

}  // namespace halvex
