/*
 * Runs one GKV import at a time, for insurers or for tariffs, and turns the outcome into texts
 * that QML reads through properties. A run clears the chosen section's result and the last error,
 * signals the change, awaits the service and signals again with either the counts or a failure
 * text.
 */
#include "ui/office/screens/invoice/gkv_import/gkv_stammdaten_import_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/gkv_import/gkv_stammdaten_import_service.h"

namespace halvex {

GkvStammdatenImportModel::GkvStammdatenImportModel(QObject* parent) : QObject(parent) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<GkvStammdatenImportService>()) m_service = &registry.get<GkvStammdatenImportService>();
}

QCoro::Task<void> GkvStammdatenImportModel::run(bool tariffs, QString text) {
    if (m_busy) co_return;
    OwnerGuard<GkvStammdatenImportModel> self(this);
    m_busy = true;
    m_errorText.clear();
    (tariffs ? m_tariffsResult : m_insurersResult).clear();
    Q_EMIT changed();
    QString failure;
    GkvImportResult result;
    try {
        if (!m_service) throw std::runtime_error("Der Import-Dienst ist nicht verfügbar.");
        result = co_await (tariffs ? m_service->importTariffs(text) : m_service->importInsurers(text));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        // An empty text stands for success further down, so an exception without a message needs a
        // substitute here.
        if (failure.isEmpty()) failure = u"Unbekannter Fehler"_qs;
        debugLog(u"❌ GKV-Stammdaten-Import: "_qs + failure);
    }
    // The guard is tested first because gone() reads members of this object.
    if (!self || gone()) co_return;
    if (failure.isEmpty())
        (tariffs ? m_tariffsResult : m_insurersResult) =
            QString::number(result.imported) + u" importiert, "_qs + QString::number(result.skipped) + u" übersprungen"_qs;
    else
        m_errorText = failure;
    m_busy = false;
    Q_EMIT changed();
}

}  // namespace halvex
