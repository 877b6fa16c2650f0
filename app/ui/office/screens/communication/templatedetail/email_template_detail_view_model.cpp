/*
 * Edits the body of one e-mail template, derives its preview and saves it. The title and default
 * text reach open, which takes effect only once; after that, text and state changes are both
 * forwarded as changed, on which the preview properties recompute from the current body. The
 * office record arrives later through attach and feeds nothing but the preview. Saving looks up
 * the row by office and identifier, then adds or updates it. The coroutines take what they need
 * into locals before they wait and check an owner guard before they touch the view model again.
 */
#include "ui/office/screens/communication/templatedetail/email_template_detail_view_model.h"

#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/daos/email_template_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/email_templates/email_template_defaults.h"
#include "data/services/messages/email_html_sanitizer.h"
#include "data/services/messages/placeholders.h"
#include "data/services/office/office_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/office/documents/practice_document_editor_view_model.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QPointer>

namespace halvex {

// A function whose service is not available stays empty, and the users test for that: the preview
// load returns at once, saving ends in its error toast. The lambdas hold plain pointers, so the
// services must outlive the view model and its running coroutines.
EmailTemplateDetailViewModel::Dependencies EmailTemplateDetailViewModel::registryDependencies() {
    Dependencies d;
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<OfficeService>()) {
        OfficeService* office = &registry.get<OfficeService>();
        d.getOffice = [office] { return office->getOffice(); };
        d.getOfficeId = [office] { return office->getOfficeId(); };
    }
    if (registry.isReady<db::AppDatabase>()) {
        auto* dao = &registry.get<db::AppDatabase>().emailTemplateDao();
        d.getByIdentifier = [dao](qint64 officeId, QString identifier) { return dao->getByIdentifier(officeId, identifier); };
    }
    if (registry.isReady<UniversalEntityService>()) {
        auto* entities = &registry.get<UniversalEntityService>();
        d.add = [entities](EmailTemplate t) { return entities->add(std::move(t)); };
        d.update = [entities](EmailTemplate t, EmailTemplate base) {
            return updateChecked(*entities, std::move(t), std::move(base));
        };
    }
    return d;
}

EmailTemplateDetailViewModel::EmailTemplateDetailViewModel(QObject* parent)
    : EmailTemplateDetailViewModel(EmailTemplateDetailRouteArgs{}, registryDependencies(), parent) {}

// The base class is initialised before the members, so deps.toast is still readable there although
// deps is moved into m_deps afterwards.
EmailTemplateDetailViewModel::EmailTemplateDetailViewModel(EmailTemplateDetailRouteArgs args, Dependencies deps, QObject* parent)
    : StateViewModel<EmailTemplateDetailState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    connect(&m_body, &TextController::textChanged, this, &EmailTemplateDetailViewModel::changed);
    connect(this, &StateViewModelBase::stateChanged, this, &EmailTemplateDetailViewModel::changed);
    // An empty title leaves the view model unopened, so that openRoute can still supply the
    // arguments later.
    if (!args.title.isEmpty()) open(std::move(args.title), std::move(args.defaultText));
}

void EmailTemplateDetailViewModel::openRoute(QObject* router, int entryId) {
    if (const auto a = routeArgsOf<EmailTemplateDetailRouteArgs>(router, entryId)) open(a->title, a->defaultText);
}

void EmailTemplateDetailViewModel::open(QString title, QString defaultText) {
    // A second call is ignored, otherwise a repeated route lookup would overwrite what the user
    // has typed.
    if (m_opened) return;
    m_opened = true;
    m_title = std::move(title);
    m_defaultText = std::move(defaultText);
    EmailTemplateDetailState next = state();
    next.format = EmailEditorUtils::inferFormat(m_defaultText);
    // Body and default text start out equal, which is what makes hasChanges answer false right
    // after opening.
    m_body.setText(m_defaultText);
    setState(next);
    // Title, page id and placeholders notify through this signal too, so it is emitted even if
    // neither the text nor the state differs from before.
    Q_EMIT changed();
}

void EmailTemplateDetailViewModel::attach(QObject* context) {
    attachContext(context);
    if (m_loadingStarted) return;
    // Set before the load and not taken back when it fails, so the office is requested at most
    // once per view model.
    m_loadingStarted = true;
    (void)loadOfficePreviewData();
}

QCoro::Task<void> EmailTemplateDetailViewModel::loadOfficePreviewData() {
    if (!m_deps.getOffice) co_return;
    OwnerGuard<EmailTemplateDetailViewModel> self(this);
    // The copy lives in the coroutine frame, so the callable and its captures survive if the view
    // model is destroyed during the wait.
    auto getOffice = m_deps.getOffice;
    std::optional<Office> office;
    try {
        office = co_await getOffice();
    } catch (const std::exception& e) {
        // The preview keeps the sample practice name and shows no footer.
        debugLog(u"⚠️ Praxis für die Vorlagenvorschau nicht geladen: "_qs + QString::fromUtf8(e.what()));
    }
    // Members may be touched only after this check, since the page can be closed while the office
    // is being read.
    if (!self || self->isDisposed()) co_return;
    self->m_office = std::move(office);
    Q_EMIT self->changed();
}

void EmailTemplateDetailViewModel::dispose() {
    // Cuts the forwarding of text changes first, so that the body no longer triggers changed while
    // the base class shuts down.
    m_body.disconnect(this);
    StateViewModel<EmailTemplateDetailState>::dispose();
}

QVariantList EmailTemplateDetailViewModel::placeholderRows() const {
    QVariantList out;
    for (const EmailPlaceholder& p : EmailPlaceholder::forTitle(m_title))
        out << QVariantMap{{u"key"_qs, p.key}, {u"description"_qs, p.description}};
    return out;
}

PlaceholderValues EmailTemplateDetailViewModel::previewOverrides() const {
    // The name is optional and may be blank; both cases give no override, just like an office not
    // loaded yet.
    if (!m_office || !m_office->name || m_office->name->trimmed().isEmpty()) return {};
    return {{u"{{praxis_name}}"_qs, m_office->name->trimmed()}};
}

QString EmailTemplateDetailViewModel::previewBodyHtml() const {
    const EmailBodyFormat format = state().format;
    const QString text = format == EmailBodyFormat::html ? sanitizeEmailHtml(m_body.text()) : m_body.text();
    return EmailEditorUtils::previewBodyHtml(text, format, previewOverrides());
}

std::optional<QString> EmailTemplateDetailViewModel::previewFooterHtml() const {
    // No office, no stored footer and a footer of mere whitespace all end as nullopt, which QML
    // receives as an empty string.
    const QString footer = m_office ? m_office->emailFooterHtml.value_or(QString()).trimmed() : QString();
    if (footer.isEmpty()) return std::nullopt;
    return EmailEditorUtils::previewBodyHtml(sanitizeEmailHtml(footer), EmailBodyFormat::html, previewOverrides());
}

// Answers the new caret because the caller has to place it after the text was replaced. With the
// body "Hallo ", both ends at 6 and the key "{{praxis_name}}" of 15 characters, the caret is 21.
int EmailTemplateDetailViewModel::insertPlaceholder(const QString& key, int selectionStart, int selectionEnd) {
    const PlaceholderInsertion next = insertPlaceholderAt(m_body.text(), selectionStart, selectionEnd, key);
    m_body.setText(next.text);
    return next.cursor;
}

int EmailTemplateDetailViewModel::setFormat(bool html) {
    const EmailBodyFormat to = html ? EmailBodyFormat::html : EmailBodyFormat::plainText;
    const EmailBodyFormat from = state().format;
    if (to == from) return -1;
    // Needs the old format, so the text is converted before the state is replaced.
    const QString converted = EmailEditorUtils::convertBodyForFormat(m_body.text(), from, to);
    EmailTemplateDetailState next = state();
    next.format = to;
    setState(next);
    m_body.setText(converted);
    Q_EMIT changed();
    return int(converted.size());
}

QCoro::Task<bool> EmailTemplateDetailViewModel::cancel() {
    if (!hasChanges()) co_return true;
    OwnerGuard<EmailTemplateDetailViewModel> self(this);
    auto dialog = m_deps.discardDialog;
    const auto answer = dialog ? co_await dialog() : co_await showDiscardChangesDialog([] {});
    // The dialog's answer is optional: one closed without a choice compares unequal to true and
    // keeps the editor open, as a refusal does.
    co_return answer == true && self && !self->isDisposed();
}

QCoro::Task<bool> EmailTemplateDetailViewModel::saveTemplate() {
    if (state().isSaving) co_return false;
    OwnerGuard<EmailTemplateDetailViewModel> self(this);
    // Toast target and context are taken before the first wait, so the outcome can still be
    // reported when the view model is gone. The QPointer turns null if the context is destroyed.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    auto setSaving = [self](bool on) {
        if (!self || self->isDisposed()) return;
        // Starts from the current state, not from one remembered before the wait, so that other
        // fields changed meanwhile are kept.
        EmailTemplateDetailState next = self->state();
        next.isSaving = on;
        self->setState(next);
    };
    setSaving(true);
    // The text is fixed here; whatever is typed while the save is running is not part of the
    // stored row.
    QString body = m_body.text().trimmed();
    // HTML is stored only as the sanitiser leaves it; the format itself is not stored.
    if (state().format == EmailBodyFormat::html) body = sanitizeEmailHtml(body).trimmed();
    const QString title = m_title;
    auto deps = m_deps;
    bool stored = false;
    bool gone = false;
    try {
        // Missing functions take the same path as a failing database call: the catch below logs
        // them and the error toast follows.
        if (!deps.getOfficeId || !deps.getByIdentifier || !deps.add || !deps.update)
            throw std::runtime_error("no template storage");
        const qint64 officeId = co_await deps.getOfficeId();
        const QString identifier = EmailTemplateDefaults::identifierForTitle(title);
        const std::optional<EmailTemplate> existing = co_await deps.getByIdentifier(officeId, identifier);
        if (!existing) {
            // An add that answers no row counts as not stored, even without an exception.
            stored = (co_await deps.add(EmailTemplate{
                          .officeId = officeId, .identifier = identifier, .title = title, .body = body, .deleted = false}))
                         .has_value();
        } else {
            // The row just read serves both as the source of the copy and as the base that the
            // update is checked against.
            const UpdateResult result = co_await deps.update(existing->copyWith(title, body), *existing);
            stored = result == UpdateResult::Updated;
            gone = result == UpdateResult::Gone;
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ Vorlage konnte nicht gespeichert werden: "_qs + QString::fromUtf8(e.what()));
        stored = false;
    }
    // Tested first because stored is false in this case too, and the general error would hide that
    // the row was deleted.
    if (gone)
        tellDeletedElsewhere(*toasts, where, u"Die Vorlage"_qs);
    else if (stored)
        toasts->logInfo(where, u"Vorlage gespeichert."_qs);
    else
        toasts->logError(where, u"Vorlage konnte nicht gespeichert werden."_qs);
    if (!self || self->isDisposed()) co_return stored;
    setSaving(false);
    co_return stored;
}

}  // namespace halvex
