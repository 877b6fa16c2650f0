#pragma once

#include "data/entities/db/complaint.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// The values of the complaints body map: the active complaints' strokes on one figure, the summary,
// and which complaints lie at a position of the figure. Follows the complaints of a patient page's
// or an appointment page's view model (source), or those set from C++.
class ComplaintsBodyMapModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool hasActive READ hasActive NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList points READ points NOTIFY changed)
    Q_PROPERTY(qreal figureWidth READ figureWidth CONSTANT)
    Q_PROPERTY(qreal figureHeight READ figureHeight CONSTANT)
    Q_PROPERTY(QVariant patientId READ patientIdValue NOTIFY changed)
public:
    explicit ComplaintsBodyMapModel(QObject* parent = nullptr);

    QObject* source() const { return m_source; }
    void setSource(QObject* source);
    void setComplaints(std::vector<Complaint> complaints);
    const std::vector<Complaint>& complaints() const { return m_complaints; }
    void setPatientId(std::optional<qint64> id);
    QVariant patientIdValue() const { return m_patientId ? QVariant(*m_patientId) : QVariant(); }

    bool hasActive() const;
    QString summary() const;
    QVariantList points() const { return m_points; }
    qreal figureWidth() const;
    qreal figureHeight() const;

    // The summary lines of the active complaints at the position in figure coordinates.
    Q_INVOKABLE QStringList summariesAt(qreal x, qreal y) const;
    // The long-press dialog at the position: {title, entries: [{summary, lines}]}; empty without hits.
    Q_INVOKABLE QVariantMap dialogAt(qreal x, qreal y) const;

    // Pushes the patient's complaints page; nothing without a patient id.
    Q_INVOKABLE void openComplaints(QObject* context) const;

Q_SIGNALS:
    void sourceChanged();
    void changed();

private:
    void readSource();

    QPointer<QObject> m_source;
    QMetaObject::Connection m_sourceConnection;
    std::vector<Complaint> m_complaints;
    std::optional<qint64> m_patientId;
    QVariantList m_points;
};

}  // namespace halvex
