/*
 * Turns a captured document or an insurance card into the page to open next. A capture goes
 * through the mirror check and the scan to a route for a prescription or an identity document; a
 * card read joins at the same patient lookup. Once a target is known, a toast tells what was found
 * and closeAndOpen() closes the screen before the page opens. Lists, backend, card reader and
 * navigation are reached through Dependencies, so they can be replaced. The work runs in
 * coroutines, and the model can vanish during any wait: members may be used again only after the
 * owner guard and gone() have been checked.
 */
#include "ui/office/screens/aiscanner/ai_scanner_view_model.h"

#include "core/debug_log.h"
#include "core/ended_stream.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/card_reader/card_reader_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescription_scan/scan_image_utils.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"

#include <QRegularExpression>

#include <algorithm>

namespace halvex {

namespace {

// Shared by a scan without an answer, an unreadable image and any other exception, so the user
// sees one text while the log tells them apart.
const QString kScanFailedText = QStringLiteral("Scan fehlgeschlagen.");

// A scan value as text: strings as they are, numbers and the like in their JSON form, none when missing.
std::optional<QString> textOf(const Json& data, const char* key) {
    if (!data.is_object()) return std::nullopt;
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // A number such as 79098 becomes the text "79098"; an array or object becomes its JSON text.
    return QString::fromStdString(it->dump());
}

// Applied to both sides of a name comparison, so " Keller" and "KELLER" are equal.
QString lowerTrimmed(const QString& s) { return s.trimmed().toLower(); }

bool sameDay(const Timestamp& t, const QDate& d) { return t.date() == d; }

// Only a truly empty text becomes null; one made of blanks is kept as it is.
Json nullable(const QString& value) { return value.isEmpty() ? Json() : Json(value.toStdString()); }

// The text is trimmed only for the test; a value that is not blank comes back unchanged.
std::optional<QString> blankToNone(const std::optional<QString>& s) {
    if (!s || s->trimmed().isEmpty()) return std::nullopt;
    return s;
}

}  // namespace

// Builds the dependencies from whichever services exist. A list whose service is not ready becomes
// a stream that has already ended, and the lookups then go on with an empty list instead of
// waiting. The raw pointers captured below require the services to outlive the model.
AiScannerViewModel::Dependencies AiScannerViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    d.patients = registry.isReady<PatientService>() ? registry.get<PatientService>().observePatientsWithDetails()
                                                    : endedStream<std::vector<PatientWithDetails>>();
    d.prescriptions = registry.isReady<PrescriptionService>()
                          ? registry.get<PrescriptionService>().observePrescriptionsWithDetails()
                          : endedStream<std::vector<PrescriptionWithDetails>>();
    d.invoices = registry.isReady<UniversalEntityService>() ? registry.get<UniversalEntityService>().observe<Invoice>()
                                                            : endedStream<std::vector<Invoice>>();
    BackendClient* backend = registry.isRegistered<BackendClient>() ? &registry.get<BackendClient>() : nullptr;
    d.correctMirroring = [backend](QByteArray image) -> QCoro::Task<QByteArray> {
        // Only the image of the result is passed on; whether it was flipped shows later by
        // comparing the bytes.
        co_return (co_await ScanOrientationHelper::correctMirroring(backend, std::move(image))).image;
    };
    d.scanDocument = [backend](QByteArray image) -> QCoro::Task<std::optional<ScanDocumentResult>> {
        co_return co_await ScanDocumentHelper(backend).scan(std::move(image));
    };
    CardReaderService* reader = registry.isRegistered<CardReaderService>() ? &registry.get<CardReaderService>() : nullptr;
    d.readCard = [reader]() -> QCoro::Task<InsuredPersonData> {
        // Lands in the std::exception branch of handleCardRead(), which shows the general card
        // error.
        if (!reader) throw std::runtime_error("no card reader service");
        co_return co_await reader->readInsuranceCard();
    };
    d.toast = &ToastService::shared();
    d.closeScreen = [](QObject* context) { popOnce(context); };
    d.openPage = [](QObject* context, RouteValue route) {
        // The context may already be null here, because closeAndOpen() closes the screen first and
        // that can destroy it. The shared router then takes the page.
        AppRouter* router = context ? routerFor(context) : nullptr;
        if (!router) router = AppRouter::shared();
        if (router) (void)router->push(std::move(route));
    };
    return d;
}

AiScannerViewModel::AiScannerViewModel(QObject* parent) : AiScannerViewModel(registryDependencies(), parent) {}

AiScannerViewModel::AiScannerViewModel(Dependencies deps, QObject* parent) : QObject(parent), m_deps(std::move(deps)) {}

void AiScannerViewModel::attach(QObject* context) {
    m_context = context;
    // Remembers that there was a context, so gone() can tell a destroyed one from one that was
    // never given.
    m_attached = true;
}

void AiScannerViewModel::dispose() { m_disposed = true; }

// True after dispose(), after closeAndOpen() has started, or when an attached context has been
// destroyed. A model that was never attached has no context either but does not count as gone, so
// it can run without a screen.
bool AiScannerViewModel::gone() const { return m_disposed || m_closed || (m_attached && !m_context); }

// Embeds the bytes in the address itself, so a corrected image gives a new address and the view
// reloads it. Without an image the address is empty.
QString AiScannerViewModel::imageUrl() const {
    if (m_image.isEmpty()) return {};
    return u"data:image;base64,"_qs + QString::fromLatin1(m_image.toBase64());
}

void AiScannerViewModel::setMirrored(bool value) {
    // Setting the same value again sends no signal, so a binding that writes back does not cause
    // another round.
    if (value == m_mirrored) return;
    m_mirrored = value;
    Q_EMIT changed();
}

void AiScannerViewModel::info(const QString& text) {
    if (m_deps.toast) m_deps.toast->logInfo(m_context.data(), text);
}

void AiScannerViewModel::error(const QString& text) {
    if (m_deps.toast) m_deps.toast->logError(m_context.data(), text);
}

// The one exit of the screen. Without a route it only closes.
void AiScannerViewModel::closeAndOpen(std::optional<RouteValue> route) {
    // Closing may take this model with the screen: nothing of it is used afterwards.
    const QPointer<QObject> context = m_context;
    const auto close = m_deps.closeScreen;
    const auto openPage = m_deps.openPage;
    // Set before closing, so a coroutine still waiting, or one resumed by the closing, sees gone()
    // and stops instead of opening a second page.
    m_closed = true;
    if (route) debugLog(u"KI-Scanner: öffne "_qs + route->name);
    // Closing comes first so that the new page does not end up on a screen about to be popped. The
    // guarded pointer turns null if the context dies here, and openPage accepts that.
    if (close) close(context.data());
    if (route && openPage) openPage(context.data(), std::move(*route));
}

// ---- Capture

void AiScannerViewModel::capture(const QByteArray& bytes) {
    // Dropped while analysing() holds, so two runs cannot compete for m_image and the route. Empty
    // bytes never start a run, since an empty m_image means that there is no image.
    if (analysing() || bytes.isEmpty() || gone()) return;
    (void)handleCapture(bytes);
}

// Shows the raw image at once, replaces it with the corrected one, scans that and hands the fields
// to the matching route. The bytes are taken by value because the caller's reference need not last
// beyond the first wait.
QCoro::Task<void> AiScannerViewModel::handleCapture(QByteArray bytes) {
    OwnerGuard<AiScannerViewModel> self(this);
    // The toast target and the context are copied before the first wait, so an error can still be
    // shown when the model no longer exists.
    const ToastRef toasts(m_deps.toast);
    const QPointer<QObject> where = m_context;
    // The toast appears even if the user has left the screen, while closing is tried only on a
    // model that is still there. The order also lets the toast use the context before closing may
    // destroy it.
    const auto failed = [&](const QString& text) {
        if (toasts) toasts->logError(where, text);
        if (self && !self->gone()) self->closeAndOpen(std::nullopt);
    };
    m_image = bytes;
    Q_EMIT changed();
    debugLog(u"KI-Scanner: Bild erhalten ("_qs + QString::number(bytes.size()) + u" Bytes)"_qs);
    try {
        QByteArray corrected = m_deps.correctMirroring ? co_await m_deps.correctMirroring(bytes) : bytes;
        if (!self || self->gone()) co_return;
        // An empty correction counts as none, and the captured image is used.
        if (corrected.isEmpty()) corrected = bytes;
        // A second signal is sent only if the correction changed the bytes.
        if (corrected != m_image) {
            m_image = corrected;
            Q_EMIT changed();
        }
        std::optional<ScanDocumentResult> result;
        // No check of the guard is needed right after this wait: the code up to the next check
        // uses only locals, and failed() checks for itself.
        if (m_deps.scanDocument) result = co_await m_deps.scanDocument(corrected);
        if (!result) {
            debugLog(u"KI-Scanner: keine Antwort des Scans"_qs);
            failed(kScanFailedText);
            co_return;
        }
        // Type and number of fields only; the values are personal data and stay out of the log.
        debugLog(u"KI-Scanner: Typ "_qs + result->type + u", "_qs +
                 QString::number(result->data.is_object() ? result->data.size() : 0) + u" Felder"_qs);
        if (!result->isPrescription() && !result->isIdOrDocument()) {
            failed(u"Dokument konnte nicht erkannt werden."_qs);
            co_return;
        }
        // A recognised document is dropped silently when the screen has been left, unlike the
        // failures above, which still show their toast.
        if (!self || self->gone()) co_return;
        // Data that is not an object is replaced by an empty one. The names are then missing, no
        // patient is found, and the scan leads to a new patient instead of an error.
        if (result->isPrescription())
            co_await routePrescription(result->data.is_object() ? result->data : Json::object());
        else
            co_await routeIdOrDocument(result->data.is_object() ? result->data : Json::object());
    } catch (const ImageDecodeError&) {
        // Separate from the branch below only for the log line; the toast is the same.
        debugLog(u"KI-Scanner: Scan fehlgeschlagen: kein lesbares Bild"_qs);
        failed(kScanFailedText);
    } catch (...) {
        debugLog(u"KI-Scanner: Scan fehlgeschlagen"_qs);
        // Also catches what the routing above throws, not just errors of the scan.
        failed(kScanFailedText);
    }
}

// ---- Card

QmlAnswer* AiScannerViewModel::readCard() { return QmlAnswer::of(handleCardRead()); }

// Unlike a failed scan, a failed read leaves the screen open, so the card can be tried again. The
// toast target and context are copied first for the same reason as in handleCapture().
QCoro::Task<void> AiScannerViewModel::handleCardRead() {
    OwnerGuard<AiScannerViewModel> self(this);
    const ToastRef toasts(m_deps.toast);
    const QPointer<QObject> where = m_context;
    if (gone()) co_return;
    InsuredPersonData card;
    try {
        // Thrown inside the try, so a missing reader is reported like any other unexpected
        // failure.
        if (!m_deps.readCard) throw std::runtime_error("no card reader");
        card = co_await m_deps.readCard();
    } catch (const CardReaderException& e) {
        debugLog(u"Kartenleser: "_qs + e.toString());
        // The reader's own exception carries an error code with a text for the user; the branches
        // below have only the general one.
        if (toasts) toasts->logError(where, userText(e.error()));
        co_return;
    } catch (const std::exception& e) {
        debugLog(u"Kartenleser: unerwarteter Fehler: "_qs + QString::fromUtf8(e.what()));
        if (toasts) toasts->logError(where, kCardReadFailedText);
        co_return;
    } catch (...) {
        debugLog(u"Kartenleser: unerwarteter Fehler: unbekannt"_qs);
        if (toasts) toasts->logError(where, kCardReadFailedText);
        co_return;
    }
    // The read can take long, so the screen may have been left meanwhile; its result is then
    // dropped without a toast. The same check follows the patient lookup, which waits as well.
    if (!self || self->gone()) co_return;
    const std::optional<PatientWithDetails> found = co_await findPatient(card.birthDate, card.firstName, card.lastName);
    if (!self || self->gone()) co_return;
    if (found) {
        // The toast goes out before closeAndOpen(), after which no member may be used.
        info(u"Patient gefunden: "_qs + found->patient.formattedName());
        closeAndOpen(routeTo(PatientDetailRouteArgs{.patientWithDetails = *found}));
    } else {
        info(u"Karte gelesen: "_qs + card.fullName() + u" — bitte Daten prüfen"_qs);
        closeAndOpen(routeTo(PatientDetailRouteArgs{.prefilledScanData = cardPrefill(card)}));
    }
}

// Builds the map a new patient is filled from, with the keys that patientFieldsFromPrescription()
// uses too. Fields missing on the card become null here, where the prescription's map has empty
// strings.
Json AiScannerViewModel::cardPrefill(const InsuredPersonData& card) {
    Json m = Json::object();
    m["first_name"] = nullable(card.firstName);
    m["last_name"] = nullable(card.lastName);
    // The key is left out when the card has no birth date. The form is one that parseDate() reads
    // back.
    if (card.birthDate) m["birth_date"] = card.birthDate->toString(u"yyyy-MM-dd"_qs).toStdString();
    m["street"] = nullable(card.street);
    m["house_number"] = nullable(card.houseNumber);
    m["zip_code"] = nullable(card.zipCode);
    m["city"] = nullable(card.city);
    m["insurance_company"] = nullable(card.insurerName);
    m["insurance_number"] = nullable(card.insuranceNumber);
    // A fixed value that does not depend on what the card returned.
    m["insurance_type"] = "gesetzlich";
    return m;
}

// ---- Matching

std::optional<QDate> AiScannerViewModel::parseDate(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    QDate date;
    // A hyphen decides for the ISO forms, with or without a time: "1985-04-05" and
    // "1985-04-05T10:00:00" both give 5 April 1985. Text without a hyphen has to be in the German
    // form.
    if (t.contains(u'-')) {
        date = QDate::fromString(t, Qt::ISODate);
        if (!date.isValid()) {
            const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
            if (dt.isValid()) date = dt.date();
        }
    } else {
        static const QRegularExpression pattern(u"^\\d{2}\\.\\d{2}\\.\\d{4}$"_qs);
        // The pattern demands two digits for day and month, so "5.4.1985" gives no date. It checks
        // only the shape: "31.02.2026" passes it, becomes an invalid QDate and is turned into none
        // below.
        if (pattern.match(t).hasMatch()) date = QDate::fromString(t, u"dd.MM.yyyy"_qs);
    }
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Returns the first patient in list order whose two names are equal apart from case and outer
// blanks and whose birth date does not speak against it.
std::optional<PatientWithDetails> AiScannerViewModel::findInList(const std::vector<PatientWithDetails>& patients,
                                                                 bool lenient, const std::optional<QDate>& birthDate,
                                                                 const QString& firstName, const QString& lastName) {
    const QString first = lowerTrimmed(firstName);
    const QString last = lowerTrimmed(lastName);
    for (const PatientWithDetails& p : patients) {
        if (lowerTrimmed(p.patient.firstName) != first || lowerTrimmed(p.patient.lastName) != last) continue;
        // A stored birth date must equal the one searched for, in the lenient pass too, and
        // without a searched date such a patient is never returned. A patient without a stored
        // date matches if the pass is lenient or no date was searched for.
        if (p.patient.birthDate) {
            if (birthDate && sameDay(*p.patient.birthDate, *birthDate)) return p;
        } else if (lenient || !birthDate) {
            return p;
        }
    }
    return std::nullopt;
}

// Tries up to four searches: full first name, then its first word, both strict, and the same two
// again leniently. "Anna Maria" Keller thus finds a stored "Anna" Keller, but a scanned "Anna"
// does not find a stored "Anna Maria", because only the searched name is shortened.
std::optional<PatientWithDetails> AiScannerViewModel::findPatientIn(const std::vector<PatientWithDetails>& patients,
                                                                    const std::optional<QDate>& birthDate,
                                                                    const QString& firstName, const QString& lastName) {
    if (firstName.isEmpty() || lastName.isEmpty()) return std::nullopt;
    const QString first = lowerTrimmed(firstName);
    static const QRegularExpression blanks(u"\\s+"_qs);
    const QString firstWord = first.split(blanks).value(0);
    // The strict pass runs over the whole list first, so a patient with the right birth date wins
    // over a namesake without one who stands earlier in the list.
    for (const bool lenient : {false, true}) {
        if (auto hit = findInList(patients, lenient, birthDate, first, lastName)) return hit;
        // With a single first name the second search would only repeat the first.
        if (firstWord != first)
            if (auto hit = findInList(patients, lenient, birthDate, firstWord, lastName)) return hit;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<PatientWithDetails>> AiScannerViewModel::findPatient(std::optional<QDate> birthDate,
                                                                               QString firstName, QString lastName) {
    // Without both names no match is possible, so the patient list is not waited for.
    if (firstName.isEmpty() || lastName.isEmpty()) co_return std::nullopt;
    std::vector<PatientWithDetails> patients;
    try {
        // A failing list is logged and treated as empty, which sends the caller down the path for
        // a new patient. Nothing of the model is read after this wait; the callers check the guard
        // when the result arrives.
        patients = (co_await m_deps.patients.first(FirstError::Throw)).value_or(std::vector<PatientWithDetails>{});
    } catch (...) {
        debugLog(u"KI-Scanner: Patientenliste nicht verfügbar"_qs);
    }
    co_return findPatientIn(patients, birthDate, firstName, lastName);
}

// Picks the patient's prescriptions that still wait for a scan, newest first. Deleted and orphaned
// ones are left out.
std::vector<PrescriptionWithDetails> AiScannerViewModel::candidatesFor(
    const std::vector<PrescriptionWithDetails>& prescriptions, qint64 patientId, const std::optional<QDate>& scannedDate) {
    std::vector<PrescriptionWithDetails> out;
    for (const PrescriptionWithDetails& p : prescriptions) {
        const Prescription& r = p.prescription;
        if (r.deleted || r.patientId != patientId || r.isOrphan()) continue;
        // Either an address or a path counts as an existing scan; a blank text does not.
        if (blankToNone(r.scanImageUrl) || blankToNone(r.scanImagePath)) continue;
        // For a scan dated 3 March an undated prescription and one of 3 March pass, one of 2 March
        // does not. If the scan has no date, only undated prescriptions remain.
        if (r.date && (!scannedDate || !sameDay(*r.date, *scannedDate))) continue;
        out.push_back(p);
    }
    // Undated prescriptions are ranked by their creation time: one created on 5 March comes before
    // one dated 3 March. The swapped comparison sorts downwards, and the stable sort keeps equal
    // entries in list order. The caller takes the first entry, so this order decides which
    // prescription gets the scan.
    const auto key = [](const PrescriptionWithDetails& p) { return p.prescription.date.value_or(p.prescription.createdAt); };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(b) < key(a); });
    return out;
}

// Translates the scan's names into the patient's, for instance "patient_street" into "street". All
// nine keys are always set; a missing or null value becomes an empty string, and other values keep
// their JSON type.
Json AiScannerViewModel::patientFieldsFromPrescription(const Json& data) {
    static const std::pair<const char*, const char*> kFields[] = {
        {"first_name", "first_name"},       {"last_name", "last_name"},
        {"birth_date", "birth_date"},       {"street", "patient_street"},
        {"house_number", "patient_house_number"}, {"zip_code", "patient_zip_code"},
        {"city", "patient_city"},           {"insurance_type", "insurance_type"},
        {"insurance_company", "insurance_company"}};
    Json m = Json::object();
    for (const auto& [to, from] : kFields) {
        const auto it = data.is_object() ? data.find(from) : data.end();
        m[to] = (data.is_object() && it != data.end() && !it->is_null()) ? *it : Json("");
    }
    return m;
}

// ---- Routing

QCoro::Task<void> AiScannerViewModel::routeIdOrDocument(Json data) {
    OwnerGuard<AiScannerViewModel> self(this);
    // A missing name becomes an empty text, for which findPatient() returns no match, so an
    // incomplete document leads to a new patient.
    const QString first = textOf(data, "first_name").value_or(QString());
    const QString last = textOf(data, "last_name").value_or(QString());
    const std::optional<QDate> birth = parseDate(textOf(data, "birth_date"));
    const std::optional<PatientWithDetails> found = co_await findPatient(birth, first, last);
    if (!self || self->gone()) co_return;
    if (found) {
        info(u"Patient gefunden: "_qs + found->patient.formattedName());
        // The stored patient opens without the scanned fields, so the scan cannot change existing
        // data on this path.
        closeAndOpen(routeTo(PatientDetailRouteArgs{.patientWithDetails = *found}));
    } else {
        info(u"Neuer Patient erkannt — bitte Daten prüfen"_qs);
        // The whole map goes on unfiltered, including fields this class does not know.
        closeAndOpen(routeTo(PatientDetailRouteArgs{.prefilledScanData = std::move(data)}));
    }
}

// Decides in a fixed order: no patient found opens a new one; a prescription waiting for a scan
// receives it; one of the same day is opened as it is; otherwise a new prescription is started.
// Each step runs only if the earlier ones found nothing.
QCoro::Task<void> AiScannerViewModel::routePrescription(Json data) {
    OwnerGuard<AiScannerViewModel> self(this);
    // Added before the first wait, while m_image is certain to exist, and it is the corrected
    // image. From here on each route that carries the scan data carries the picture too.
    if (!m_image.isEmpty()) data["_scan_image_bytes"] = Json::binary(std::vector<std::uint8_t>(m_image.begin(), m_image.end()));
    const QString first = textOf(data, "first_name").value_or(QString());
    const QString last = textOf(data, "last_name").value_or(QString());
    const std::optional<QDate> birth = parseDate(textOf(data, "birth_date"));
    const std::optional<QDate> date = parseDate(textOf(data, "date"));
    const std::optional<PatientWithDetails> found = co_await findPatient(birth, first, last);
    if (!self || self->gone()) co_return;
    if (!found) {
        info(u"Rezept gefunden für neuen Patienten — bitte Stammdaten prüfen"_qs);
        Json prefill = patientFieldsFromPrescription(data);
        // The complete scan is nested in the patient's prefill, since the prescription can only be
        // stored once there is a patient.
        prefill["_prescription_scan"] = data;
        closeAndOpen(routeTo(PatientDetailRouteArgs{.prefilledScanData = std::move(prefill)}));
        co_return;
    }
    const PatientWithDetails patient = *found;
    const qint64 patientId = patient.patient.id.value_or(-1);
    std::vector<PrescriptionWithDetails> all;
    try {
        // If the list cannot be read, it counts as empty and the scan ends as a new prescription
        // instead of an error.
        all = (co_await m_deps.prescriptions.first(FirstError::Throw)).value_or(std::vector<PrescriptionWithDetails>{});
    } catch (...) {
        debugLog(u"KI-Scanner: Rezeptliste nicht verfügbar"_qs);
    }
    if (!self || self->gone()) co_return;
    const std::vector<PrescriptionWithDetails> candidates = candidatesFor(all, patientId, date);  // live ones only
    debugLog(u"KI-Scanner: Patient "_qs + QString::number(patientId) + u", "_qs + QString::number(candidates.size()) +
             u" wartende Rezepte"_qs);
    const QString name = patient.patient.formattedName();
    if (!candidates.empty()) {
        info(u"Bestehendes Rezept für "_qs + name + u" gefunden"_qs);
        // The first candidate is the newest. This is the only route that sets carryoverFromScan,
        // as the only one that pairs a stored prescription with new scan data.
        closeAndOpen(routeTo(PrescriptionDetailRouteArgs{.patient = patient,
                                                         .prescriptionWithDetails = candidates.front(),
                                                         .prefilledScanData = std::move(data),
                                                         .carryoverFromScan = true}));
        co_return;
    }
    std::optional<PrescriptionWithDetails> sameDate;
    // Reached only when nothing waits for the scan. A prescription of the same day found here
    // normally has a scan already, since candidatesFor() would otherwise have returned it. A scan
    // without a date skips the search.
    if (date) {
        try {
            const auto again = (co_await m_deps.prescriptions.first(FirstError::Throw))
                                   .value_or(std::vector<PrescriptionWithDetails>{});
            for (const PrescriptionWithDetails& p : again)
                if (!p.prescription.deleted && p.prescription.patientId == patientId && p.prescription.date &&
                    sameDay(*p.prescription.date, *date)) {
                    // The first one in list order is taken; several prescriptions on one day are
                    // not ranked here.
                    sameDate = p;
                    break;
                }
        } catch (...) {
            // A failed read counts as nothing found and leads to a new prescription.
            sameDate.reset();
        }
        if (!self || self->gone()) co_return;
    }
    if (!sameDate) {
        info(u"Neues Rezept für "_qs + name + u" — bitte Daten prüfen"_qs);
        closeAndOpen(routeTo(PrescriptionDetailRouteArgs{.patient = patient, .prefilledScanData = std::move(data)}));
        co_return;
    }
    // The route is worked out before the toast, because reading the lists takes another wait
    // during which the screen may be left.
    RouteValue route = co_await routeForExistingPrescription(*sameDate, patient);
    if (!self || self->gone()) co_return;
    info(u"Vorhandenes Rezept für "_qs + name + u" gefunden"_qs);
    closeAndOpen(std::move(route));
}

// Chooses the page for a prescription that already has its scan: the invoice editor if it can be
// billed, its invoice if it has been billed, otherwise the prescription itself. Both arguments are
// taken by value so that they last through the waits.
QCoro::Task<RouteValue> AiScannerViewModel::routeForExistingPrescription(PrescriptionWithDetails prescription,
                                                                         PatientWithDetails patient) {
    // Copies: the screen may close while the first list is read.
    const auto prescriptions = m_deps.prescriptions;
    const auto invoiceList = m_deps.invoices;
    std::vector<PrescriptionWithDetails> all;
    std::vector<Invoice> invoices;
    // Prescriptions are read first. If the invoices then fail, the status is still resolved from
    // the prescriptions collected so far, with no invoices.
    try {
        for (auto& p : (co_await prescriptions.first(FirstError::Throw)).value_or(std::vector<PrescriptionWithDetails>{}))
            if (!p.prescription.deleted) all.push_back(std::move(p));
        for (auto& i : (co_await invoiceList.first(FirstError::Throw)).value_or(std::vector<Invoice>{}))
            if (!i.deleted) invoices.push_back(std::move(i));
    } catch (...) {
        debugLog(u"KI-Scanner: Rezept- oder Rechnungsliste nicht verfügbar"_qs);
    }
    // Deleted prescriptions and invoices were dropped above, so they have no influence on the
    // status.
    const std::optional<PrescriptionStatus> status = resolvePrescriptionStatus(all, invoices, prescription);
    const std::optional<qint64> id = prescription.prescription.id;
    if (status && id) {
        if (*status == PrescriptionStatus::billable) co_return routeTo(InvoiceEditorRouteArgs{.prescriptionId = *id});
        if (*status == PrescriptionStatus::awaitingPayment || *status == PrescriptionStatus::settled ||
            *status == PrescriptionStatus::closed) {
            // Takes the first issued or paid invoice of this prescription; " Paid " counts as
            // paid. A draft is passed over, and if nothing else is left the prescription's own
            // page opens below.
            for (const Invoice& invoice : invoices) {
                const QString s = invoice.status.trimmed().toLower();
                if (invoice.prescriptionId == id && invoice.id && (s == u"issued" || s == u"paid"))
                    co_return routeTo(InvoiceDetailRouteArgs{.invoiceId = *invoice.id});
            }
        }
    }
    // Neither scan data nor the carry-over flag is set, so the page shows the stored prescription
    // unchanged.
    co_return routeTo(PrescriptionDetailRouteArgs{.patient = std::move(patient),
                                                  .prescriptionWithDetails = std::move(prescription)});
}

}  // namespace halvex
