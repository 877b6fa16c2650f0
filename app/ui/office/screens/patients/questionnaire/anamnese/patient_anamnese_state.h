#pragma once

#include "data/entities/db/anamnesis_form.h"
#include "data/entities/db/complaint.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace halvex {

// One complaint as the patient enters it. Unlike the editor's entry the pain characters keep the order
// in which they were picked (the stored proposal and the summary list them so).
struct AnamneseComplaint {
    BodyPoints bodyPoints;
    QString complaintDuration;
    qint64 painLevel = 5;
    QStringList painCharacter;
    bool operated = false;
    friend bool operator==(const AnamneseComplaint&, const AnamneseComplaint&) = default;
};

// The anamnesis page's state: the complaints, the default questions' choices, and the practice's form
// once one is chosen (its fields, the answers of the fields without a text input, the required fields
// found empty at the last check).
struct PatientAnamneseState {
    Q_GADGET
    Q_PROPERTY(QStringList conditions MEMBER conditions)
    Q_PROPERTY(QString activityLevel MEMBER activityLevel)
    Q_PROPERTY(QString formName MEMBER formName)
    Q_PROPERTY(bool showComplaints MEMBER showComplaints)
    Q_PROPERTY(QVariantMap customValues MEMBER customValues)
    Q_PROPERTY(QStringList missingCustomFieldIds MEMBER missingCustomFieldIds)
public:
    std::vector<AnamneseComplaint> complaints;
    QStringList conditions;
    QString activityLevel;
    std::vector<AnamnesisFormField> customFields;
    QString formName;
    bool showComplaints = true;
    QVariantMap customValues;
    QStringList missingCustomFieldIds;

    friend bool operator==(const PatientAnamneseState&, const PatientAnamneseState&) = default;
};

}  // namespace halvex
