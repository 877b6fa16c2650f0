#pragma once

#include "data/entities/db/complaint.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace halvex {

// A complaint entry for the editor view: {points, hasPoints, duration, painLevel, painCharacters, operated}.
QVariantMap complaintEntryToVariant(const ComplaintEntry& entry);

// The complaints part of the questionnaire as a working sample: entries with their description inputs,
// changed by the card's actions and kept in memory only. Starts with one blank entry.
class ComplaintsSampleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(QList<QObject*> descriptions READ descriptions NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // The practice's form of address: "Markieren Sie …" instead of "Markiere …".
    Q_PROPERTY(bool formal READ formal CONSTANT)
public:
    explicit ComplaintsSampleModel(QObject* parent = nullptr);
    ~ComplaintsSampleModel() override;

    QVariantList entries() const;
    QList<QObject*> descriptions() const;
    int count() const { return int(m_entries.size()); }
    bool formal() const { return m_formal; }
    const std::vector<ComplaintEntry>& entryList() const { return m_entries; }

    // A point {x, y} or a stroke end (anything else).
    Q_INVOKABLE void addPoint(int index, const QVariant& point);
    Q_INVOKABLE void clearPoints(int index);
    Q_INVOKABLE void setDuration(int index, const QString& duration);
    Q_INVOKABLE void setPainLevel(int index, double level);
    Q_INVOKABLE void togglePainCharacter(int index, const QString& character);
    Q_INVOKABLE void setOperated(int index, bool operated);
    // Only while two or more entries exist.
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void add();

Q_SIGNALS:
    void changed();

private:
    void change(int index, const ComplaintEntry::Changes& changes);

    std::vector<ComplaintEntry> m_entries;
    std::vector<std::unique_ptr<TextController>> m_descriptions;
    bool m_formal = false;
};

}  // namespace halvex
