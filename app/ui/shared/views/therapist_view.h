#pragma once

#include "data/entities/db/therapist.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

namespace halvex {

// What a therapist pill shows: the formatted name in the therapist's palette colour. Empty without
// a therapist (the view then shows nothing). A table cell passes the therapist of its row.
class TherapistView {
    Q_GADGET
    QML_VALUE_TYPE(therapistView)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool empty MEMBER empty CONSTANT)

public:
    QString label;
    QColor color;
    bool empty = true;

    static TherapistView of(const std::optional<Therapist>& therapist);

    friend bool operator==(const TherapistView&, const TherapistView&) = default;
};

}  // namespace halvex
