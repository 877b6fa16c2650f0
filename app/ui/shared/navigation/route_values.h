/*
 * Gives each supported value type the same overload sets: equal, hash and text, with content as
 * the JSON step for records. Optionals, vectors and maps call these overloads again for their
 * elements, so nested containers work down to a scalar, a callback or a record. Records are
 * compared and hashed through content, while their text shows just type and id. A new element type
 * needs an overload in each set, or a toJson() for equality and hash plus a text of its own.
 */
#pragma once

#include "data/entities/db/anamnesis_form.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_image.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/treatment.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Equality, hash and text form of the values that route argument records hold.
namespace halvex::route_values {

// A callback of an argument record: it takes no part in equality or hash.
struct Action {
    // Calling it while empty throws std::bad_function_call, so test the bool conversion first.
    std::function<void()> run;
    explicit operator bool() const { return bool(run); }
};

// A callback whose answer comes later (a deletion the user may still refuse): no part in equality or hash.
struct AsyncAnswer {
    std::function<QCoro::Task<bool>()> run;
    explicit operator bool() const { return bool(run); }
};

// One licence entry of a package.
struct LicenseEntry {
    QStringList packages;
    QString text;
    friend bool operator==(const LicenseEntry&, const LicenseEntry&) = default;
};

// The container templates are declared ahead of all else so that they can call one another: for an
// optional of a vector of numbers, argument-dependent lookup does not search this namespace, and
// just what is declared before a template's body is found. For the same reason the scalar and
// record overloads stand above the container definitions.
template <typename T>
bool equal(const std::optional<T>& a, const std::optional<T>& b);
template <typename T>
std::size_t hash(const std::optional<T>& v);
template <typename T>
QString text(const std::optional<T>& v);
template <typename T>
bool equal(const std::vector<T>& a, const std::vector<T>& b);
template <typename T>
std::size_t hash(const std::vector<T>& v);
template <typename T>
QString text(const std::vector<T>& v);
template <typename K, typename V>
bool equal(const std::map<K, V>& a, const std::map<K, V>& b);
template <typename K, typename V>
std::size_t hash(const std::map<K, V>& m);
template <typename K, typename V>
QString text(const std::map<K, V>& m);

// Folds one more hash into a running one. The result depends on order, so swapping two elements
// normally changes it, and the added constant lets even a zero hash count: combine(0, 0) gives the
// constant, not 0.
inline std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The content of a record, compared and hashed as JSON.
Json content(const Patient& v);
Json content(const PatientWithDetails& v);
Json content(const PrescriptionWithDetails& v);
Json content(const AppointmentWithDetails& v);
Json content(const TherapistWithDetails& v);
// Covers the records whose toJson() can be called without arguments. For the types named above,
// the plain overloads win over this template.
template <typename R>
requires requires(const R& r) { r.toJson(); }
Json content(const R& r) { return r.toJson(); }

// The short text form of a record: its type and id (never personal data).
QString recordText(const char* type, std::optional<qint64> id);
inline QString text(const Patient& v) { return recordText("Patient", v.id); }
// The records with details are named by the id of the main record inside them.
inline QString text(const PatientWithDetails& v) { return recordText("PatientWithDetails", v.patient.id); }
inline QString text(const PrescriptionWithDetails& v) {
    return recordText("PrescriptionWithDetails", v.prescription.id);
}
inline QString text(const AppointmentWithDetails& v) { return recordText("AppointmentWithDetails", v.appointment.id); }
inline QString text(const TherapistWithDetails& v) { return recordText("TherapistWithDetails", v.therapist.id); }
inline QString text(const Treatment& v) { return recordText("Treatment", v.id); }
inline QString text(const AnamnesisForm& v) { return recordText("AnamnesisForm", v.id); }
inline QString text(const BankTransaction& v) { return recordText("BankTransaction", v.id); }
inline QString text(const Invoice& v) { return recordText("Invoice", v.id); }
inline QString text(const Office& v) { return recordText("Office", v.id); }
inline QString text(const PatientImage& v) { return recordText("PatientImage", v.id); }
inline QString text(const HeilpraktikerServiceBlock& v) { return recordText("HeilpraktikerServiceBlock", v.id); }
inline QString text(const SentEmail& v) { return recordText("SentEmail", v.id); }

inline bool equal(bool a, bool b) { return a == b; }
inline bool equal(int a, int b) { return a == b; }
inline bool equal(qint64 a, qint64 b) { return a == b; }
inline bool equal(const QString& a, const QString& b) { return a == b; }
inline bool equal(const QDateTime& a, const QDateTime& b) { return a == b; }
// Two callbacks count as equal even if one is set and the other empty. std::function has no
// comparison of its own, and a record rebuilt with a fresh lambda must still equal the earlier
// one.
inline bool equal(const Action&, const Action&) { return true; }
inline bool equal(const AsyncAnswer&, const AsyncAnswer&) { return true; }
inline bool equal(const LicenseEntry& a, const LicenseEntry& b) { return a == b; }
inline bool equal(const Json& a, const Json& b) { return a == b; }
// Takes the types that have a content overload. A field that toJson leaves out makes no difference
// to equality or hash.
template <typename R>
requires requires(const R& r) { content(r); }
bool equal(const R& a, const R& b) { return content(a) == content(b); }

inline std::size_t hash(bool v) { return std::hash<bool>{}(v); }
inline std::size_t hash(int v) { return std::hash<int>{}(v); }
inline std::size_t hash(qint64 v) { return std::hash<qint64>{}(v); }
inline std::size_t hash(const QString& v) { return qHash(v); }
// Hashes the instant, because QDateTime treats the same instant in two time zones as equal and
// equal values need equal hashes.
inline std::size_t hash(const QDateTime& v) { return std::hash<qint64>{}(v.toMSecsSinceEpoch()); }
// A constant, to agree with equal, which holds for any two callbacks.
inline std::size_t hash(const Action&) { return 0; }
inline std::size_t hash(const AsyncAnswer&) { return 0; }
// The lists ["a","b"] and ["a\nb"] join to the same string and so share a hash; equal still tells
// them apart.
inline std::size_t hash(const LicenseEntry& v) { return combine(qHash(v.packages.join(u'\n')), qHash(v.text)); }
inline std::size_t hash(const Json& v) { return std::hash<std::string>{}(v.dump()); }
template <typename R>
requires requires(const R& r) { content(r); }
std::size_t hash(const R& r) { return std::hash<std::string>{}(content(r).dump()); }

inline QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString text(int v) { return QString::number(v); }
inline QString text(qint64 v) { return QString::number(v); }
inline QString text(const QString& v) { return v; }
inline QString text(const QDateTime& v) { return v.toString(Qt::ISODateWithMs); }
// Shows whether a callback is set, a difference that equal ignores.
inline QString text(const Action& v) { return v ? QStringLiteral("Closure") : QStringLiteral("null"); }
inline QString text(const AsyncAnswer& v) { return v ? QStringLiteral("Closure") : QStringLiteral("null"); }
// Only the keys: scan data holds patient data and images, and route texts reach the debug log.
QString text(const Json& v);
// Names the packages and leaves out the licence text, as in "LicenseEntry(a, b)".
inline QString text(const LicenseEntry& v) {
    return QStringLiteral("LicenseEntry(") + v.packages.join(QStringLiteral(", ")) + u')';
}

template <typename T>
bool equal(const std::optional<T>& a, const std::optional<T>& b) {
    // Once both sides agree on having a value, an empty a means that b is empty too, and two empty
    // optionals are equal.
    if (a.has_value() != b.has_value()) return false;
    return !a || equal(*a, *b);
}
template <typename T>
std::size_t hash(const std::optional<T>& v) {
    // A present value may also hash to 0; that is a mere collision, which equal resolves.
    return v ? hash(*v) : 0;
}
template <typename T>
QString text(const std::optional<T>& v) {
    return v ? text(*v) : QStringLiteral("null");
}

template <typename T>
bool equal(const std::vector<T>& a, const std::vector<T>& b) {
    // The size check comes first because the loop indexes b by the length of a.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!equal(a[i], b[i])) return false;
    return true;
}
template <typename T>
std::size_t hash(const std::vector<T>& v) {
    // Starting from the size keeps lists apart whose elements hash to 0: an empty list gives 0, a
    // list with one empty optional combine(1, 0).
    std::size_t h = v.size();
    for (const auto& e : v) h = combine(h, hash(e));
    return h;
}
template <typename T>
QString text(const std::vector<T>& v) {
    // The numbers 1 and 2 give "[1, 2]", an empty list "[]".
    QStringList parts;
    for (const auto& e : v) parts << text(e);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

template <typename K, typename V>
bool equal(const std::map<K, V>& a, const std::map<K, V>& b) {
    // Equal sizes let both iterators advance together without ib passing the end of b. Maps are
    // sorted by key, so equal maps meet the same key at each step: keys {1, 2} and {1, 3} part at
    // the second.
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (!equal(ia->first, ib->first) || !equal(ia->second, ib->second)) return false;
    return true;
}
template <typename K, typename V>
std::size_t hash(const std::map<K, V>& m) {
    std::size_t h = m.size();
    // Key and value are joined first, so the hash depends on which value belongs to which key.
    for (const auto& [k, v] : m) h = combine(h, combine(hash(k), hash(v)));
    return h;
}
template <typename K, typename V>
QString text(const std::map<K, V>& m) {
    QStringList parts;
    // Key 1 with value 2 gives "{1: 2}".
    for (const auto& [k, v] : m) parts << text(k) + QStringLiteral(": ") + text(v);
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

}  // namespace halvex::route_values
