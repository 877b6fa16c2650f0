// The practice screen's documents: uploaded PDFs (stored in bucket "documents", opened in the PDF
// viewer, deleted softly; the file stays) and the cards of the two texts patients sign.
#include "ui/office/screens/office/office_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/backend/storage_client.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace halvex {

namespace {

// Matches the types createGeneralDocument writes, such as "general_1700000000000".
bool isGeneral(const OfficeDocument& d) { return !d.deleted && d.type.startsWith(u"general"); }

// The file name without a final ".pdf" in any case, trimmed; "Dokument" when nothing is left.
QString titleOf(const QString& fileName) {
    // "Befund.PDF" becomes "Befund" and ".pdf" becomes "Dokument". Only one ending is removed, so
    // "a.pdf.pdf" keeps "a.pdf".
    QString name = fileName;
    if (name.endsWith(u".pdf", Qt::CaseInsensitive)) name.chop(4);
    name = name.trimmed();
    return name.isEmpty() ? u"Dokument"_qs : name;
}

}  // namespace

// Fills the document dependencies from the entity service. The callables keep a pointer or
// reference to it, so the service must outlive them.
void OfficeViewModel::wireDocuments(Dependencies& d, UniversalEntityService& entities) {
    d.documents = entities.observe<OfficeDocument>();
    // Path and bytes are taken by value because this is a coroutine: they must live in its frame
    // across the upload. After the upload only the frame's own objects are read, not the capture.
    d.uploadDocument = [entities = &entities](QString path, QByteArray bytes) -> QCoro::Task<QString> {
        StorageClient storage(entities->client());
        co_await storage.upload(u"documents"_qs, path, std::move(bytes),
                                {.contentType = u"application/pdf"_qs, .cacheControl = u"3600"_qs, .upsert = true});
        co_return storage.publicUrl(u"documents"_qs, path);
    };
    d.addDocument = [&entities](OfficeDocument doc) { return entities.add(std::move(doc)); };
    d.removeDocument = [&entities](qint64 id) { return entities.delete_<OfficeDocument>(id); };
}

// Returns copies of the undeleted general documents, newest first. Documents with the same
// creation time keep their order from the state.
std::vector<OfficeDocument> OfficeViewModel::generalDocuments() const {
    std::vector<OfficeDocument> out;
    for (const OfficeDocument& d : state().documents)
        if (isGeneral(d)) out.push_back(d);
    std::stable_sort(out.begin(), out.end(),
                     [](const OfficeDocument& a, const OfficeDocument& b) { return b.createdAt < a.createdAt; });
    return out;
}

QVariantList OfficeViewModel::generalDocumentRows() const {
    QVariantList out;
    // A document without an id gives a null QVariant, and one without a file an empty "fileUrl";
    // openDocument does nothing for either.
    for (const OfficeDocument& d : generalDocuments())
        out << QVariantMap{{u"id"_qs, d.id ? QVariant(*d.id) : QVariant()},
                           {u"title"_qs, d.title},
                           {u"fileUrl"_qs, d.fileUrl.value_or(QString())},
                           {u"deleteMessage"_qs, u"Dokument \""_qs + d.title + u"\" wirklich löschen?"_qs}};
    return out;
}

QVariantMap OfficeViewModel::practiceTextCard(const QString& kind) const {
    const std::vector<OfficeDocument> rows = practiceDocumentRows(kind, state().documents);
    // Only the first row decides, and blank content counts as none: a row holding just spaces
    // still shows "Standardtext".
    const bool own = !rows.empty() && !rows.front().content.value_or(QString()).trimmed().isEmpty();
    return {{u"title"_qs, practiceDocumentTitle(kind)}, {u"subtitle"_qs, own ? u"Eigener Text"_qs : u"Standardtext"_qs}};
}

// Searches the general documents only, so the id of a deleted document or of a practice text opens
// nothing.
void OfficeViewModel::openDocument(qint64 id) {
    for (const OfficeDocument& d : generalDocuments()) {
        if (d.id != id) continue;
        if (d.fileUrl.value_or(QString()).isEmpty() || !m_deps.push) return;
        m_deps.push(context(), routeTo(PdfViewerRouteArgs{.imageUrl = *d.fileUrl, .title = d.title}));
        return;
    }
}

void OfficeViewModel::editPracticeText(const QString& kind) {
    if (!canEditDetails() || !m_deps.push) return;
    // Any kind other than the two texts patients sign is ignored, so no editor route is built for
    // it.
    if (kind != kPrivacyDocumentKind && kind != kConsentDocumentKind) return;
    m_deps.push(context(), routeTo(PracticeDocumentEditorRouteArgs{.docType = kind}));
}

// Lets the user pick a PDF, uploads it and then adds the row that points to it. The row is written
// last because it needs the public URL; a failed upload therefore leaves no row.
QCoro::Task<void> OfficeViewModel::createGeneralDocument() {
    if (!canEditDetails() || !m_deps.pickPdf || !m_deps.uploadDocument || !m_deps.addDocument || !m_deps.getOfficeId)
        co_return;
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    // The callables are copied into the coroutine's frame because the view model may go while the
    // picker or the upload is open. Nothing after the first co_await may touch a member.
    auto pick = m_deps.pickPdf;
    auto upload = m_deps.uploadDocument;
    auto add = m_deps.addDocument;
    auto officeIdOf = m_deps.getOfficeId;
    const std::optional<PickedDocumentFile> file = co_await pick();
    // No file means the user cancelled, which stays silent; a file without bytes could not be read
    // and is told.
    if (!file) co_return;
    if (!file->bytes) {
        toasts->logError(where, u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    std::optional<OfficeDocument> stored;
    try {
        const qint64 officeId = co_await officeIdOf();
        // The time in milliseconds gives each upload its own path: for practice 7 this is
        // "7/documents/general_1700000000000.pdf". The same string is stored as the type, and its
        // "general" prefix is what isGeneral looks for.
        const QString type = u"general_"_qs + QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString path = QString::number(officeId) + u"/documents/"_qs + type + u".pdf"_qs;
        const QString url = co_await upload(path, *file->bytes);
        const Timestamp now = Clock::now();
        stored = co_await add(OfficeDocument{.officeId = officeId,
                                             .type = type,
                                             .title = titleOf(file->fileName),
                                             .fileUrl = url,
                                             .content = std::nullopt,
                                             .version = u"1"_qs,
                                             .createdAt = now,
                                             .updatedAt = now,
                                             .deleted = false});
    } catch (const std::exception& e) {
        debugLog(u"❌ createGeneralDocument error: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, u"Dokument konnte nicht hochgeladen werden."_qs);
        co_return;
    }
    // An add that returns no document without throwing is told as a failure to save, apart from
    // the upload failure above.
    if (stored)
        toasts->logInfo(where, u"Dokument hochgeladen."_qs);
    else
        toasts->logError(where, u"Dokument konnte nicht gespeichert werden."_qs);
}

// Deletes without asking; the question text comes with each row as "deleteMessage". As in
// createGeneralDocument, only locals are used after the suspension.
QCoro::Task<void> OfficeViewModel::deleteDocument(qint64 id) {
    if (!canEditDetails() || !m_deps.removeDocument) co_return;
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    auto remove = m_deps.removeDocument;
    bool ok = false;
    try {
        ok = co_await remove(id);
    } catch (...) {
        ok = false;
    }
    ok ? toasts->logInfo(where, u"Dokument wurde gelöscht."_qs)
       : toasts->logError(where, u"Dokument konnte nicht gelöscht werden."_qs);
}

}  // namespace halvex
