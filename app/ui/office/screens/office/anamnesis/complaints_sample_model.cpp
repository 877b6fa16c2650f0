/*
 * Keeps the complaint entries and their description inputs in two vectors that belong together
 * index by index. Edits of an entry go through change(), which ignores an index out of range,
 * replaces the entry with a changed copy and emits changed(); add() and remove() alter both
 * vectors and then emit it themselves. The same signal stands behind entries, descriptions and
 * count, so a view reads all of them again after any edit.
 */
#include "ui/office/screens/office/anamnesis/complaints_sample_model.h"

#include "data/di/service_registry.h"
#include "data/services/salutation/salutation_service.h"
#include "ui/office/screens/patients/detail/shared/body_widget.h"

#include <cmath>

namespace halvex {

QVariantMap complaintEntryToVariant(const ComplaintEntry& e) {
    QStringList characters;
    // The characters come from a std::set, so they are listed in sorted order and not in the order
    // they were chosen.
    for (const QString& c : e.painCharacter) characters << c;
    return {{u"points"_qs, bodyPointsToVariant(e.bodyPoints)},
            {u"hasPoints"_qs, !e.bodyPoints.empty()},
            {u"duration"_qs, e.complaintDuration},
            {u"painLevel"_qs, e.painLevel},
            {u"painCharacters"_qs, characters},
            {u"operated"_qs, e.operated}};
}

ComplaintsSampleModel::ComplaintsSampleModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    // The form of address is read once, which fits the property being CONSTANT. When the service
    // is not ready, the informal form stays.
    if (registry.isReady<SalutationService>()) m_formal = registry.get<SalutationService>().current() == Salutation::formal;
    add();
}

ComplaintsSampleModel::~ComplaintsSampleModel() = default;

QVariantList ComplaintsSampleModel::entries() const {
    QVariantList out;
    for (const ComplaintEntry& e : m_entries) out << complaintEntryToVariant(e);
    return out;
}

QList<QObject*> ComplaintsSampleModel::descriptions() const {
    QList<QObject*> out;
    for (const auto& c : m_descriptions) out << c.get();
    return out;
}

void ComplaintsSampleModel::change(int index, const ComplaintEntry::Changes& changes) {
    if (index < 0 || index >= count()) return;
    m_entries[size_t(index)] = m_entries[size_t(index)].copyWith(changes);
    Q_EMIT changed();
}

void ComplaintsSampleModel::addPoint(int index, const QVariant& point) {
    // change() checks the index too, but the entry's points are read before that call.
    if (index < 0 || index >= count()) return;
    BodyPoints points = m_entries[size_t(index)].bodyPoints;
    points.push_back(bodyPointsFromVariant({point}).front());
    change(index, {.bodyPoints = std::move(points)});
}

void ComplaintsSampleModel::clearPoints(int index) { change(index, {.bodyPoints = BodyPoints{}}); }

void ComplaintsSampleModel::setDuration(int index, const QString& duration) { change(index, {.complaintDuration = duration}); }

void ComplaintsSampleModel::setPainLevel(int index, double level) {
    // Rounds to the nearest whole level, halves away from zero: 6.5 becomes 7.
    change(index, {.painLevel = qint64(std::lround(level))});
}

void ComplaintsSampleModel::togglePainCharacter(int index, const QString& character) {
    if (index < 0 || index >= count()) return;
    std::set<QString> set = m_entries[size_t(index)].painCharacter;
    // erase() returns how many elements it removed; zero means the character was not set, so it is
    // added.
    if (!set.erase(character)) set.insert(character);
    change(index, {.painCharacter = std::move(set)});
}

void ComplaintsSampleModel::setOperated(int index, bool operated) { change(index, {.operated = operated}); }

void ComplaintsSampleModel::remove(int index) {
    if (count() < 2 || index < 0 || index >= count()) return;
    // Both vectors lose the same index before changed() is emitted, so no listener sees an entry
    // paired with another one's description.
    m_entries.erase(m_entries.begin() + index);
    // The field may still show the input until the card is rebuilt.
    std::unique_ptr<TextController> gone = std::move(m_descriptions[size_t(index)]);
    m_descriptions.erase(m_descriptions.begin() + index);
    gone.release()->deleteLater();
    Q_EMIT changed();
}

void ComplaintsSampleModel::add() {
    m_entries.push_back(ComplaintEntry{});
    m_descriptions.push_back(std::make_unique<TextController>());
    Q_EMIT changed();
}

}  // namespace halvex
