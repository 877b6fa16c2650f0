#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class FieldCrypto;
class Preferences;

// Unsaved drafts of therapy reports, kept on the device per appointment. Drafts are health data: they
// are stored as field-cipher texts under "report_draft_<appointment id>", never in the clear.
class ReportDraftService {
public:
    virtual ~ReportDraftService() = default;
    // The draft as stored, when present and not blank.
    virtual QCoro::Task<std::optional<QString>> load(qint64 appointmentId) = 0;
    // A blank text clears the draft.
    virtual QCoro::Task<void> save(qint64 appointmentId, QString text) = 0;
    virtual QCoro::Task<void> clear(qint64 appointmentId) = 0;
    // Every draft of the device (at sign-out and when another person signs in).
    virtual QCoro::Task<void> clearAll() = 0;
};

class ReportDraftServiceImpl : public ReportDraftService {
public:
    // crypto: the process's field cipher when null.
    explicit ReportDraftServiceImpl(Preferences& preferences, const FieldCrypto* crypto = nullptr);

    static QString keyFor(qint64 appointmentId) {
        return QStringLiteral("report_draft_") + QString::number(appointmentId);
    }

    QCoro::Task<std::optional<QString>> load(qint64 appointmentId) override;
    QCoro::Task<void> save(qint64 appointmentId, QString text) override;
    QCoro::Task<void> clear(qint64 appointmentId) override;
    QCoro::Task<void> clearAll() override;

private:
    const FieldCrypto& crypto() const;

    Preferences& m_preferences;
    const FieldCrypto* m_crypto;
};

}  // namespace halvex
