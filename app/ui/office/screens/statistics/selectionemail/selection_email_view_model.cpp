/*
 * Composes one e-mail to the patients of a statistics selection, builds its preview and sends it
 * through the backend function send_selection_email. The arguments come through the constructor or
 * openRoute and are adopted once by open; attach then loads the office and the patients, which
 * feed the preview alone. Subject and body live in text controllers, the format and the sending
 * flag in the state, and a change to either raises changed, on which the preview properties are
 * read again. sendNow validates, sends and turns the answer into a toast. Both coroutines check
 * m_alive, which dispose clears, before they touch members after a wait.
 */
#include "ui/office/screens/statistics/selectionemail/selection_email_view_model.h"

#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/daos/patient_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/functions_client.h"
#include "data/services/messages/email_html_sanitizer.h"
#include "data/services/office/office_service.h"
#include "data/services/salutation/salutation_service.h"
#include "ui/shared/navigation/route_args_of.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

// Reads a counter leniently: a missing key, null or a non-number counts as 0, and a fraction is
// cut toward zero, so 10.9 becomes 10.
qint64 countOf(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number()) return 0;
    return it->is_number_float() ? qint64(std::trunc(it->get<double>())) : it->get<qint64>();
}

QString sendFailedText() { return u"E-Mails konnten nicht gesendet werden."_qs; }

}  // namespace

// Builds the toast from the counters. With sent 10, skipped 3, skipped_unsubscribed 2 and
// skipped_postal 1 it gives "E-Mails: 10 gesendet, 3 übersprungen (2 abbestellt, 1 Briefversand)."
// One failure is enough to make the outcome an error, even when other mails were sent.
SelectionEmailOutcome selectionEmailOutcome(const Json& data) {
    const qint64 sent = countOf(data, "sent"), skipped = countOf(data, "skipped"), failed = countOf(data, "failed");
    const qint64 unsubscribed = countOf(data, "skipped_unsubscribed"), postal = countOf(data, "skipped_postal");
    QStringList details;
    if (unsubscribed > 0) details << QString::number(unsubscribed) + u" abbestellt"_qs;
    if (postal > 0) details << QString::number(postal) + u" Briefversand"_qs;
    QString skipPart;
    // The reasons appear only inside the skipped part, so they are dropped when skipped itself is
    // 0 or absent.
    if (skipped >= 1) {
        skipPart = u", "_qs + QString::number(skipped) + u" übersprungen"_qs;
        if (!details.isEmpty()) skipPart += u" ("_qs + details.join(u", "_qs) + u')';
    }
    const QString head = u"E-Mails: "_qs + QString::number(sent) + u" gesendet"_qs + skipPart;
    if (failed < 1) return {false, head + u'.'};
    return {true, head + u", "_qs + QString::number(failed) + u" fehlgeschlagen."_qs};
}

// Wires the dependencies to the services that are ready. A service that is not ready leaves its
// function empty, which is why the callers test each function before using it. The lambdas hold
// plain pointers, so the services must outlive the view model.
SelectionEmailViewModel::Dependencies SelectionEmailViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<OfficeService>()) {
        OfficeService* office = &registry.get<OfficeService>();
        d.getOffice = [office] { return office->getOffice(); };
    }
    if (registry.isReady<db::AppDatabase>()) {
        db::AppDatabase* database = &registry.get<db::AppDatabase>();
        d.patientsByIds = [database](std::vector<qint64> ids) { return database->patientsDao().getByIds(ids); };
    }
    if (registry.isReady<BackendClient>()) {
        BackendClient* backend = &registry.get<BackendClient>();
        d.call = [backend](QString name, Json body) { return invokeFunction(*backend, std::move(name), std::move(body)); };
    }
    // Looks the service up on each call instead of capturing it; without a ready service the
    // answer is false, which gives the informal subject.
    d.formalSalutation = [] {
        ServiceRegistry& r = ServiceRegistry::instance();
        return r.isReady<SalutationService>() && r.get<SalutationService>().current() == Salutation::formal;
    };
    return d;
}

// Starts with empty arguments, which open ignores, so a later openRoute can still supply the real
// ones.
SelectionEmailViewModel::SelectionEmailViewModel(QObject* parent)
    : SelectionEmailViewModel(SelectionEmailRouteArgs{}, registryDependencies(), parent) {
    m_opened = false;
}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
// After that only m_deps may be used.
SelectionEmailViewModel::SelectionEmailViewModel(SelectionEmailRouteArgs args, Dependencies deps, QObject* parent)
    : StateViewModel<SelectionEmailState>(SelectionEmailState{}, deps.toast, parent), m_deps(std::move(deps)) {
    const bool formal = m_deps.formalSalutation && m_deps.formalSalutation();
    m_subject.setText(formal ? u"Information aus Ihrer Praxis"_qs : u"Information aus deiner Praxis"_qs);
    // Every edit rebuilds the page and its preview.
    connect(&m_subject, &TextController::textChanged, this, &SelectionEmailViewModel::changed);
    connect(&m_body, &TextController::textChanged, this, &SelectionEmailViewModel::changed);
    // The format and isSending are part of the state, so state changes must also raise changed for
    // the preview to follow a format switch.
    connect(this, &StateViewModelBase::stateChanged, this, &SelectionEmailViewModel::changed);
    open(std::move(args));
}

void SelectionEmailViewModel::openRoute(QObject* router, int entryId) {
    if (auto a = routeArgsOf<SelectionEmailRouteArgs>(router, entryId)) open(std::move(*a));
}

// Adopts the first arguments that carry a selection and ignores later ones, so a repeated call
// cannot swap the recipients under a mail being written. Arguments without ids, count and time
// range count as absent and leave the view model open for a later call.
void SelectionEmailViewModel::open(SelectionEmailRouteArgs args) {
    if (m_opened || (args.recipientPatientIds.empty() && args.recipientCount == 0 && args.timeRangeText.isEmpty())) return;
    m_opened = true;
    m_args = std::move(args);
    Q_EMIT changed();
}

void SelectionEmailViewModel::attach(QObject* context) {
    attachContext(context);
    // Before open has adopted arguments there is nothing to load. The request flag stays unset in
    // that case, so a later attach can still start the load.
    if (m_previewRequested || !m_opened) return;
    m_previewRequested = true;
    (void)loadOfficePreviewData();
}

// Loads the office first and then the patients, storing each as soon as it arrives, so a failure
// with the patients still leaves the office in the preview. Errors are only logged, because
// sending does not need this data.
QCoro::Task<void> SelectionEmailViewModel::loadOfficePreviewData() {
    const OwnerGuard alive(this, m_alive);
    try {
        std::optional<Office> office;
        if (m_deps.getOffice) office = co_await m_deps.getOffice();
        // The view model may have been disposed during the wait, so the guard is checked after
        // each co_await and before a member is written.
        if (!alive) co_return;
        m_previewOffice = std::move(office);
        if (!m_args.recipientPatientIds.empty() && m_deps.patientsByIds) {
            std::vector<Patient> patients = co_await m_deps.patientsByIds(m_args.recipientPatientIds);
            if (!alive) co_return;
            m_previewPatients = std::move(patients);
        }
    } catch (...) {
        debugLog(u"⚠️ Vorschau der Auswahl-E-Mail nicht ladbar"_qs);
    }
    if (alive) Q_EMIT changed();
}

// Joins the ids in selection order: 1, 2, 3, 4 give "selection_email_1_2_3_4". The same patients
// in another order give another key.
QString SelectionEmailViewModel::pageKey() const {
    QStringList ids;
    for (qint64 id : m_args.recipientPatientIds) ids << QString::number(id);
    return u"selection_email_"_qs + ids.join(u'_');
}

const QList<EmailPlaceholder>& SelectionEmailViewModel::placeholderList() {
    static const QList<EmailPlaceholder> list{
        {u"{{anrede_lieb}}"_qs, u"Liebe/Lieber automatisch nach Geschlecht, bei Divers wird Hallo verwendet"_qs},
        {u"{{anrede_formell}}"_qs, u"Formelle Anrede inkl. Nachname, z. B. Sehr geehrter Herr Becker"_qs},
        {u"{{patient_vorname}}"_qs, u"Vorname des Patienten"_qs},
        {u"{{patient_nachname}}"_qs, u"Nachname des Patienten"_qs},
        {u"{{patient_vollname}}"_qs, u"Voller Name des Patienten"_qs},
        {u"{{praxis_name}}"_qs, u"Name der Praxis"_qs},
        {u"{{anzahl_auswahl}}"_qs, u"Anzahl der Patienten in der aktuellen Auswahl"_qs},
        {u"{{statistik_zeitraum}}"_qs, u"Aktuell gewählter Zeitraum aus der Statistik"_qs},
        {u"{{statistik_altersgruppe}}"_qs, u"Aktuell gewählte Altersgruppe aus der Statistik"_qs},
        {u"{{statistik_geschlecht}}"_qs, u"Aktuell gewähltes Geschlecht aus der Statistik"_qs},
    };
    return list;
}

QVariantList SelectionEmailViewModel::placeholderRows() const {
    QVariantList out;
    for (const EmailPlaceholder& p : placeholderList()) out << QVariantMap{{u"key"_qs, p.key}, {u"description"_qs, p.description}};
    return out;
}

void SelectionEmailViewModel::setSubjectFocused(bool focused) {
    if (focused == m_subjectFocused) return;
    m_subjectFocused = focused;
    Q_EMIT changed();
}

// Values of this selection that replace the preview's own samples. The patient and salutation
// placeholders are not overridden here. The number is recipientCount, which may differ from the
// number of ids.
PlaceholderValues SelectionEmailViewModel::previewOverrides() const {
    PlaceholderValues out{{u"{{anzahl_auswahl}}"_qs, QString::number(m_args.recipientCount)},
                          {u"{{statistik_zeitraum}}"_qs, m_args.timeRangeText},
                          {u"{{statistik_altersgruppe}}"_qs, m_args.ageGroupText},
                          {u"{{statistik_geschlecht}}"_qs, m_args.genderText}};
    const QString name = m_previewOffice ? m_previewOffice->name.value_or(QString()).trimmed() : QString();
    // A missing or blank name is left out rather than passed as empty, so the placeholder keeps
    // the preview's own value instead of vanishing.
    if (!name.isEmpty()) out.push_back({u"{{praxis_name}}"_qs, name});
    return out;
}

QString SelectionEmailViewModel::previewSubject() const {
    return EmailEditorUtils::replacePlaceholdersWithPreviewValues(m_subject.text(), previewOverrides());
}

QString SelectionEmailViewModel::previewBodyHtml() const {
    const EmailBodyFormat format = state().format;
    // Only an HTML body goes through the sanitiser, the same choice sendNow makes; keep the two in
    // step, or the preview will differ from the mail.
    const QString text = format == EmailBodyFormat::html ? sanitizeEmailHtml(m_body.text()) : m_body.text();
    return EmailEditorUtils::previewBodyHtml(text, format, previewOverrides());
}

// Gives nullopt while no office is loaded and when the footer is missing or blank.
std::optional<QString> SelectionEmailViewModel::previewFooterHtml() const {
    const QString footer = m_previewOffice ? m_previewOffice->emailFooterHtml.value_or(QString()).trimmed() : QString();
    if (footer.isEmpty()) return std::nullopt;
    return EmailEditorUtils::replacePlaceholdersWithPreviewValues(sanitizeEmailHtml(footer), previewOverrides());
}

QString SelectionEmailViewModel::previewAvatarLabel() const {
    // 99 is shown as it is; from 100 on the label stays "99+".
    return m_args.recipientCount < 100 ? QString::number(m_args.recipientCount) : u"99+"_qs;
}

QString SelectionEmailViewModel::previewRecipientTitle() const { return QString::number(m_args.recipientCount) + u" Empfänger"_qs; }

// Lists the loaded addresses trimmed, without blanks and without repeats, in the order of the
// patients. The set finds repeats by exact text, so spellings that differ in case both stay. With
// no address left, sample addresses are shown.
QString SelectionEmailViewModel::previewRecipientEmailLine() const {
    QStringList addresses;
    QSet<QString> seen;
    for (const Patient& p : m_previewPatients) {
        const QString email = p.email.value_or(QString()).trimmed();
        if (email.isEmpty() || seen.contains(email)) continue;
        seen.insert(email);
        addresses << email;
    }
    if (addresses.isEmpty()) return u"anna.berger@beispiel.de, jonas.keller@beispiel.de, mia.schulz@beispiel.de"_qs;
    return addresses.join(u", "_qs);
}

int SelectionEmailViewModel::setFormat(bool html) {
    const EmailBodyFormat to = html ? EmailBodyFormat::html : EmailBodyFormat::plainText;
    const EmailBodyFormat from = state().format;
    // Converting to the current format would convert the text a second time, for example escaping
    // HTML again, so this case leaves everything untouched.
    if (to == from) return -1;
    const QString converted = EmailEditorUtils::convertBodyForFormat(m_body.text(), from, to);
    m_body.setText(converted);
    SelectionEmailState next = state();
    next.format = to;
    setState(next);
    // The caret is requested last, when the converted text and the new format are both set.
    Q_EMIT caretRequested(false, int(converted.size()));
    return int(converted.size());
}

// For "Hallo Welt" with the selection 6 to 10 and the 19 characters of {{patient_vorname}}, the
// text becomes "Hallo {{patient_vorname}}" and the caret 6 + 19 = 25.
int SelectionEmailViewModel::insertPlaceholder(const QString& token, int selectionStart, int selectionEnd) {
    const bool subject = m_subjectFocused;
    TextController& target = subject ? m_subject : m_body;
    const QString text = target.text();
    const qsizetype length = text.size();
    qsizetype start = length, end = length;
    // One negative end is enough to append at the end. Otherwise the ends may come in either order
    // and are clamped to the text, so outdated positions cannot reach past it.
    if (selectionStart >= 0 && selectionEnd >= 0) {
        start = std::clamp<qsizetype>(std::min(selectionStart, selectionEnd), 0, length);
        end = std::clamp<qsizetype>(std::max(selectionStart, selectionEnd), 0, length);
    }
    target.setText(text.left(start) + token + text.mid(end));
    const int caret = int(start + token.size());
    Q_EMIT changed();
    Q_EMIT caretRequested(subject, caret);
    return caret;
}

void SelectionEmailViewModel::setSending(bool sending) {
    // Changes a copy of the whole state, so the chosen format survives the switch.
    SelectionEmailState next = state();
    next.isSending = sending;
    setState(next);
}

// Validates, sends and reports. The result depends on whether an answer object arrived, not on its
// counters: an answer with failed mails shows an error toast but still yields true.
QCoro::Task<bool> SelectionEmailViewModel::sendNow() {
    // Blocks a second send while one is waiting; the flag is set below before the first
    // suspension, so two calls cannot both pass.
    if (state().isSending) co_return false;
    const QString subject = m_subject.text().trimmed();
    const bool html = state().format == EmailBodyFormat::html;
    // An HTML body goes out as the preview shows it: through the one sanitiser.
    const QString body = (html ? sanitizeEmailHtml(m_body.text()) : m_body.text()).trimmed();
    // Subject, body and page are taken before the wait, so edits made while the call runs do not
    // alter the request.
    QObject* page = context();
    // The checks stop at the first problem, so one attempt shows at most one of these messages.
    if (m_args.recipientPatientIds.empty()) {
        toast().logErrorUnreported(page, u"Es sind keine Patienten mit E-Mail ausgewählt."_qs);
        co_return false;
    }
    if (subject.isEmpty()) {
        toast().logErrorUnreported(page, u"Bitte einen Betreff eingeben."_qs);
        co_return false;
    }
    if (body.isEmpty()) {
        toast().logErrorUnreported(page, u"Bitte einen E-Mail-Text eingeben."_qs);
        co_return false;
    }
    setSending(true);

    Json ids = Json::array();
    for (qint64 id : m_args.recipientPatientIds) ids.push_back(id);
    Json request{{"patient_ids", ids},
                 {"subject", subject.toStdString()},
                 {"body", body.toStdString()},
                 {"is_html", html},
                 {"selection_context",
                  {{"selection_count", m_args.recipientCount},
                   {"age_group_label", m_args.ageGroupText.toStdString()},
                   {"gender_label", m_args.genderText.toStdString()},
                   {"time_range_label", m_args.timeRangeText.toStdString()}}}};
    const OwnerGuard alive(this, m_alive);
    // After the wait the view model may be gone, so the toasts and the page are held separately.
    // The QPointer turns null if the page is destroyed meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = page;
    Json answer;
    bool ok = false;
    std::optional<QString> blocked;
    try {
        // An empty call function takes the same path as a failed call and ends in the general
        // failure toast.
        if (!m_deps.call) throw std::runtime_error("no backend");
        answer = co_await m_deps.call(u"send_selection_email"_qs, std::move(request));
        ok = true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logFailure(u"❌ send_selection_email failed: "_qs, error);
        try {
            // Thrown again so that a BackendException can be told apart by type. Its two known
            // codes get their own text; other errors leave blocked empty.
            std::rethrow_exception(error);
        } catch (const BackendException& e) {
            const QString code = e.code.value_or(QString());
            if (code == u"rate_limited") {
                blocked = u"Zu viele Serienmails in kurzer Zeit. Bitte später erneut versuchen."_qs;
            } else if (code == u"too_many_recipients") {
                QString text = u"Zu viele Empfänger auf einmal"_qs;
                // The limit is optional: it is added only when the body is an object with a
                // numeric limit, so 500 gives "(maximal 500)" and otherwise the sentence goes
                // without it.
                if (e.body.is_object() && e.body.contains("limit") && e.body["limit"].is_number())
                    text += u" (maximal "_qs + QString::number(qint64(e.body["limit"].get<double>())) + u')';
                blocked = text + u" — bitte die Auswahl verkleinern."_qs;
            }
        } catch (...) {
        }
    }
    // An answer that is not an object, such as an array, has no counters to read and is treated as
    // a failure.
    const bool answered = ok && answer.is_object();
    if (!ok && blocked) {
        toasts->logBlocked(where, *blocked);
    } else if (!answered) {
        toasts->logError(where, sendFailedText());
    } else {
        const SelectionEmailOutcome outcome = selectionEmailOutcome(answer);
        if (outcome.error)
            toasts->logError(where, outcome.text);
        else
            toasts->logInfo(where, outcome.text);
    }
    // The toast above is shown even when the view model is gone; only the state change below needs
    // it alive.
    if (!alive) co_return false;
    setSending(false);
    co_return answered;
}

void SelectionEmailViewModel::dispose() {
    *m_alive = false;
    // The flag is cleared before the base class is disposed, so a coroutine that resumes later
    // finds the view model already gone.
    StateViewModel<SelectionEmailState>::dispose();
}

}  // namespace halvex
