#pragma once

#include "data/entities/db/office.h"
#include "data/services/office/office_settings_writer.h"
#include "ui/shared/views/text_controller.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace halvex {

// What the settings sections of the invoice area share: the practice record they were last given
// (an OfficeRecordRef), the read and edit views, and a running save.
class InvoiceSettingsFormBase : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariant office READ office WRITE setOffice NOTIFY changed)
    Q_PROPERTY(bool hasOffice READ hasOffice NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    QVariant office() const { return m_officeValue; }
    // A different delivery of the practice record replaces the inputs unless the section is editing.
    void setOffice(const QVariant& office);
    bool hasOffice() const { return m_office != nullptr; }
    bool editing() const { return m_editing; }
    bool saving() const { return m_saving; }

    // The edit view; only with a practice record.
    Q_INVOKABLE void beginEdit();
    // The inputs from the practice record again, and the read view.
    Q_INVOKABLE void cancelEdit();
    // The answer of the save that beginSave started: stored, the read view; not stored, the edit view
    // with the typed values. Either way the save ends.
    Q_INVOKABLE void finishSave(bool stored);

Q_SIGNALS:
    void changed();

protected:
    using QObject::QObject;
    const Office* record() const { return m_office.get(); }
    // The inputs from the current practice record (defaults without one).
    virtual void applyOfficeValues() = 0;
    // Starts a save: false while one runs.
    bool startSaving();
    void leaveEditing();

private:
    QVariant m_officeValue;
    std::shared_ptr<const Office> m_office;
    bool m_editing = false;
    bool m_saving = false;
};

// The deadlines, the dunning fee and the automatic sending of the invoice settings tab.
class InvoiceReminderSettingsForm : public InvoiceSettingsFormBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* paymentReminderDays READ paymentReminderDays CONSTANT)
    Q_PROPERTY(TextController* dunningAfterReminderDays READ dunningAfterReminderDays CONSTANT)
    Q_PROPERTY(TextController* dunningDays READ dunningDays CONSTANT)
    Q_PROPERTY(TextController* dunningFee READ dunningFee CONSTANT)
    Q_PROPERTY(bool autoSendPaymentReminders READ autoSendPaymentReminders WRITE setAutoSendPaymentReminders NOTIFY changed)
    Q_PROPERTY(bool autoSendDunning READ autoSendDunning WRITE setAutoSendDunning NOTIFY changed)
    // The practice's bank account is connected; without it both kinds of sending are manual.
    Q_PROPERTY(bool bankConnected READ bankConnected NOTIFY changed)
public:
    static constexpr qint64 kDefaultPaymentReminderDays = 14;
    static constexpr qint64 kDefaultDunningAfterReminderDays = 14;
    static constexpr qint64 kDefaultDunningDays = 30;

    explicit InvoiceReminderSettingsForm(QObject* parent = nullptr);

    TextController* paymentReminderDays() { return &m_paymentReminderDays; }
    TextController* dunningAfterReminderDays() { return &m_dunningAfterReminderDays; }
    TextController* dunningDays() { return &m_dunningDays; }
    TextController* dunningFee() { return &m_dunningFee; }
    bool autoSendPaymentReminders() const { return m_autoSendPaymentReminders; }
    void setAutoSendPaymentReminders(bool on);
    bool autoSendDunning() const { return m_autoSendDunning; }
    void setAutoSendDunning(bool on);
    bool bankConnected() const;

    // Starts a save and gives the values by the names of AutoReminderSettings; an empty map while a
    // save runs or without a practice record.
    Q_INVOKABLE QVariantMap beginSave();
    // The values the inputs hold, unreadable ones replaced by their defaults.
    OfficeSettingsWriter::AutoReminderSettings currentValues() const;
    // "Ungültiger Betrag" for a fee that does not parse, else empty.
    Q_INVOKABLE QString feeError(const QString& text) const;

    // A whole number of 0 or more, else the fallback.
    static qint64 parseDays(const QString& text, qint64 fallback);
    // Euros to cents (a separator before three digits groups thousands); 0 for anything unreadable
    // or negative.
    static qint64 parseDunningFeeCents(const QString& text);

private:
    void applyOfficeValues() override;

    TextController m_paymentReminderDays;
    TextController m_dunningAfterReminderDays;
    TextController m_dunningDays;
    TextController m_dunningFee;
    bool m_autoSendPaymentReminders = false;
    bool m_autoSendDunning = false;
};

// The counter of the practice's next public invoice number.
class InvoiceNumberSettingsForm : public InvoiceSettingsFormBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* counter READ counter CONSTANT)
    Q_PROPERTY(qint64 currentCounter READ currentCounter NOTIFY changed)
    // The number the current counter would give today ("R2603-42").
    Q_PROPERTY(QString exampleNumber READ exampleNumber NOTIFY changed)
    // Why the typed counter was not taken, shown under the field; empty otherwise.
    Q_PROPERTY(QString refusal READ refusal NOTIFY changed)
public:
    explicit InvoiceNumberSettingsForm(QObject* parent = nullptr);

    TextController* counter() { return &m_counter; }
    // The practice record's counter, 1 without one.
    qint64 currentCounter() const;
    QString exampleNumber() const;
    QString refusal() const { return m_refusal; }

    // The counter to send, with the save started: only a number above the current counter. The
    // current counter again closes the edit view; a smaller one, 0 or no number keeps it open and
    // says why in `refusal`. Null unless a save started.
    Q_INVOKABLE QVariant beginSave();

private:
    void applyOfficeValues() override;
    void setRefusal(const QString& text);

    TextController m_counter;
    QString m_refusal;
};

}  // namespace halvex
