/*
 * Keeps one enciphered draft per appointment in the preferences, with keyFor supplying the key for
 * reading, writing and removal. Saving a blank text removes the entry, and loading reports blank
 * or undecipherable content as no draft.
 */
#include "data/services/report_drafts/report_draft_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/services/preferences/preferences.h"

namespace halvex {

ReportDraftServiceImpl::ReportDraftServiceImpl(Preferences& preferences, const FieldCrypto* crypto)
    : m_preferences(preferences), m_crypto(crypto) {}

// Resolved at each use instead of in the constructor, so the shared instance is not touched until
// a draft needs it.
const FieldCrypto& ReportDraftServiceImpl::crypto() const { return m_crypto ? *m_crypto : FieldCrypto::instance(); }

QCoro::Task<std::optional<QString>> ReportDraftServiceImpl::load(qint64 appointmentId) {
    const auto stored = m_preferences.getString(keyFor(appointmentId));
    if (!stored) co_return std::nullopt;
    if (!FieldCrypto::isEncrypted(*stored)) {
        // A draft written in the clear (never by this service) is enciphered in place.
        if (stored->trimmed().isEmpty()) {
            m_preferences.remove(keyFor(appointmentId));
            co_return std::nullopt;
        }
        // The next load finds cipher text and takes the decrypting path below.
        m_preferences.setString(keyFor(appointmentId), crypto().encrypt(*stored));
        co_return *stored;
    }
    try {
        const QString text = crypto().decrypt(*stored);
        if (text.trimmed().isEmpty()) co_return std::nullopt;
        co_return text;
    } catch (const std::exception& e) {
        // The unreadable entry stays stored; only the log tells this case from a missing draft.
        debugLog(u"❌ Berichtsentwurf von Termin "_qs + QString::number(appointmentId) + u" nicht lesbar: "_qs +
                 QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<void> ReportDraftServiceImpl::save(qint64 appointmentId, QString text) {
    if (text.trimmed().isEmpty()) {
        m_preferences.remove(keyFor(appointmentId));
        co_return;
    }
    m_preferences.setString(keyFor(appointmentId), crypto().encrypt(text));
}

QCoro::Task<void> ReportDraftServiceImpl::clear(qint64 appointmentId) {
    m_preferences.remove(keyFor(appointmentId));
    co_return;
}

QCoro::Task<void> ReportDraftServiceImpl::clearAll() {
    // The prefix must match the one in keyFor: report_draft_22 is removed, add_appt_frequency_4
    // stays.
    for (const QString& key : m_preferences.keys())
        if (key.startsWith(u"report_draft_")) m_preferences.remove(key);
    co_return;
}

}  // namespace halvex
