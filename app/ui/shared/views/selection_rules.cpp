#include "ui/shared/views/selection_rules.h"

#include "core/clock.h"

namespace halvex {

QString normalizedQuery(const QString& text) { return text.trimmed().toLower(); }

bool matchesQuery(const QString& label, const QStringList& searchTerms, const QString& query) {
    if (query.isEmpty()) return true;
    if (label.toLower().contains(query)) return true;
    for (const QString& term : searchTerms) {
        if (term.toLower().contains(query)) return true;
    }
    return false;
}

QString selectionSummary(const QStringList& labels) {
    return labels.isEmpty() ? u"-"_qs : labels.join(u", "_qs);
}

QVariantList TherapistChoice::listOf(const std::vector<Therapist>& therapists) {
    QVariantList out;
    out.reserve(qsizetype(therapists.size()));
    for (const Therapist& t : therapists) out.append(QVariant::fromValue(TherapistChoice(t)));
    return out;
}

double SelectionRules::nowMs() const { return double(Clock::now().toQDateTime().toMSecsSinceEpoch()); }

TherapistChoice SelectionRules::therapist(const QVariantMap& fields) const {
    Therapist t;
    if (fields.contains(u"id"_qs)) t.id = fields.value(u"id"_qs).toLongLong();
    t.firstName = fields.value(u"firstName"_qs).toString();
    t.lastName = fields.value(u"lastName"_qs).toString();
    t.color = fields.value(u"color"_qs).toLongLong();
    return TherapistChoice(std::move(t));
}

TherapistView SelectionRules::therapistView(const QVariant& choice) const {
    if (!choice.isValid() || !choice.canConvert<TherapistChoice>()) return {};
    return choice.value<TherapistChoice>().view();
}

}  // namespace halvex
