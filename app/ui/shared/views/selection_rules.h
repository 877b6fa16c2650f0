#pragma once

#include "data/entities/db/therapist.h"
#include "ui/shared/views/therapist_view.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace halvex {

// The search of the multi-select dialog: the text trimmed and in lower case.
QString normalizedQuery(const QString& text);
// Whether a value is shown for a normalized query: every value for an empty query, else the ones
// whose label or one of whose further search terms contains it, ignoring case.
bool matchesQuery(const QString& label, const QStringList& searchTerms, const QString& query);
// The labels of the chosen values joined by ", "; "-" when nothing is chosen.
QString selectionSummary(const QStringList& labels);

// A therapist as a choice of the therapist field: the record with its pill.
class TherapistChoice {
    Q_GADGET
    QML_VALUE_TYPE(therapistChoice)
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(halvex::TherapistView view READ view CONSTANT)
public:
    TherapistChoice() = default;
    explicit TherapistChoice(Therapist therapist) : m_therapist(std::move(therapist)) {}

    const Therapist& therapist() const { return m_therapist; }
    // −1 for a therapist not yet stored.
    qint64 id() const { return m_therapist.id.value_or(-1); }
    QString name() const { return m_therapist.formattedName(); }
    TherapistView view() const { return TherapistView::of(m_therapist); }

    // The choices in list order, for the field's `therapists`.
    static QVariantList listOf(const std::vector<Therapist>& therapists);

    friend bool operator==(const TherapistChoice& a, const TherapistChoice& b) {
        return a.id() == b.id() && a.name() == b.name() && a.m_therapist.color == b.m_therapist.color;
    }

private:
    Therapist m_therapist;
};

// QML singleton SelectionRules: the rules above, the clock of the 400 ms re-open window, and
// therapist choices from plain values (pages and tests without a therapist service).
class SelectionRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString normalizedQuery(const QString& text) const { return halvex::normalizedQuery(text); }
    Q_INVOKABLE bool matches(const QString& label, const QStringList& searchTerms, const QString& query) const {
        return matchesQuery(label, searchTerms, query);
    }
    Q_INVOKABLE QString summary(const QStringList& labels) const { return selectionSummary(labels); }
    // Milliseconds since the epoch of the application clock.
    Q_INVOKABLE double nowMs() const;
    // {id, firstName, lastName, color}.
    Q_INVOKABLE halvex::TherapistChoice therapist(const QVariantMap& fields) const;
    Q_INVOKABLE halvex::TherapistView therapistView(const QVariant& choice) const;
};

}  // namespace halvex

Q_DECLARE_METATYPE(halvex::TherapistChoice)
