#include "data/services/ai_input_log/ai_input_log_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/services/backend/backend_client.h"

namespace halvex {

AiInputLogServiceImpl::AiInputLogServiceImpl(BackendClient& client, OfficeIdProvider officeId,
                                             const FieldCrypto* crypto)
    : m_client(client), m_officeId(std::move(officeId)), m_crypto(crypto) {}

QCoro::Task<void> AiInputLogServiceImpl::log(QString source, QString input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) co_return;
    const QString key = source + u'|' + text;
    if (m_lastKey == key) co_return;
    const std::weak_ptr<int> alive = m_lifetime;
    try {
        if (!m_officeId) throw std::runtime_error("no practice known");
        const qint64 office = co_await m_officeId();
        if (alive.expired()) co_return;
        const FieldCrypto& crypto = m_crypto ? *m_crypto : FieldCrypto::instance();
        co_await m_client.from(u"ai_field_input"_qs)
            .insert(Json{
                {"office_id", office}, {"source", source.toStdString()}, {"input", crypto.encrypt(text).toStdString()}})
            .execute();
        if (!alive.expired()) m_lastKey = key;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ AiInputLogService.log fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
    }
}

}  // namespace halvex
