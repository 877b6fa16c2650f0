#include "functions_api.h"

#include "crypto.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <chrono>
#include <cstdio>

namespace halvex::backend {

namespace {

using Failure = FunctionsApi::Failure;

[[noreturn]] void fail(int status, const std::string& code) { throw Failure{status, Json{{"error", code}}}; }

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// An integer member (a JSON integer or an integral number or digit text), or none.
std::optional<long long> intOf(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key)) return std::nullopt;
    const Json& v = body[key];
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float() && v.get<double>() == double(static_cast<long long>(v.get<double>()))) return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (!s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::stoll(s);
    }
    return std::nullopt;
}

std::vector<long long> intsOf(const Json& body, const char* key) {
    std::vector<long long> out;
    if (!body.is_object() || !body.contains(key)) return out;
    if (!body[key].is_array()) fail(400, "invalid_request");
    for (const Json& v : body[key]) {
        const auto id = intOf(Json{{"v", v}}, "v");
        if (!id) fail(400, "invalid_request");
        out.push_back(*id);
    }
    return out;
}

std::string idList(const std::vector<long long>& ids) {
    std::string s = "{";
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s + "}";
}

std::string textOf(const Json& body, const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

// iCalendar TEXT value escaping.
std::string icalText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == ';' || c == ',') out += '\\', out += c;
        else if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// Folds a content line at 75 octets without splitting UTF-8 sequences.
std::string icalLine(const std::string& line) {
    std::string out;
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (width >= 74 && (c & 0xC0) != 0x80) {
            out += "\r\n ";
            width = 1;
        }
        out += char(c);
        ++width;
    }
    return out + "\r\n";
}

std::string icalTime(const std::string& iso) {
    QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    return t.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toStdString();
}

}  // namespace

FunctionsApi::FunctionsApi(Pg& pg, const Settings& settings, std::string baseUrl)
    : m_pg(pg), m_settings(settings), m_baseUrl(std::move(baseUrl)) {
    m_functions = {
        {"send_prescription_scan_email", &FunctionsApi::sendPrescriptionScanEmail},
        {"send_pending_email", &FunctionsApi::sendPendingEmail},
        {"retry_failed_email", &FunctionsApi::retryFailedEmail},
        {"send_invoice_email", &FunctionsApi::sendInvoiceEmail},
        {"send_partial_payment_notice", &FunctionsApi::sendPartialPaymentNotice},
        {"mark_invoices_paid", &FunctionsApi::markInvoicesPaid},
        {"send_new_appointments_email", &FunctionsApi::sendNewAppointmentsEmail},
        {"create_form_token", &FunctionsApi::createFormToken},
        {"connect_email_domain", &FunctionsApi::connectEmailDomain},
        {"disconnect_email_domain", &FunctionsApi::disconnectEmailDomain},
        {"verify_email_domain", &FunctionsApi::verifyEmailDomain},
        {"disconnect_bank_account", &FunctionsApi::disconnectBankAccount},
        {"gemini_detect_mirror", [](FunctionsApi&, Context&) { return Json{{"mirrored", false}}; }},
        {"flatten_pdf", [](FunctionsApi&, Context& c) {
             if (!c.body.contains("pdf_base64") || !c.body["pdf_base64"].is_string()) fail(400, "invalid_request");
             return Json{{"pdf_base64", c.body["pdf_base64"]}};
         }},
    };
    for (const char* name : {"lookup_address", "help_assistant", "gemini_text", "gemini_avatar", "gemini_scan", "map_patient_import_columns",
                             "analyze_anamnesis_form", "verify_signature", "generate_chart_spec"})
        m_notConfigured[name] = {503, "not_configured"};
    m_notConfigured["connect_bank_account"] = {503, "bank_api_not_configured"};
    m_notConfigured["fetch_bank_transactions"] = {503, "bank_api_not_configured"};
    m_notConfigured["setup_email_domain_cloudflare"] = {503, "resend_not_configured"};
}

Response FunctionsApi::handle(const Request& request, const Caller& caller, const std::string& name) {
    if (caller.role != "authenticated") return Response::json(401, Json{{"error", "unauthorized"}});
    Json body = request.body.empty() ? Json::object() : Json::parse(request.body, nullptr, false);
    if (body.is_discarded()) return Response::json(400, Json{{"error", "invalid_json"}});
    if (body.is_null()) body = Json::object();
    Context c;
    c.userId = caller.claims.value("sub", "");
    c.body = body;
    int status = 200;
    Json answer;
    try {
        answer = m_pg.transaction([&] {
            RestApi::applyRequestSettings(m_pg, request, Caller{"service_role", caller.claims});
            const PgResult me = m_pg.exec("SELECT id, office_id, role FROM public.user_profile WHERE uuid = auth.uid() AND office_id IS NOT NULL");
            if (me.rows() != 1) fail(403, "forbidden");
            c.profileId = std::stoll(me.text(0, 0));
            c.officeId = std::stoll(me.text(0, 1));
            c.role = me.text(0, 2);
            return run(name, c);
        });
    } catch (const Failure& f) {
        status = f.status;
        answer = f.body;
    } catch (const PgError& e) {
        std::fprintf(stderr, "❌ function %s: %s %s\n", name.c_str(), e.sqlstate.c_str(), e.message.c_str());
        status = e.sqlstate == "42501" ? 403 : 500;
        answer = Json{{"error", status == 403 ? "forbidden" : "internal_error"}};
    }
    if (answer.contains("__status")) {
        status = answer["__status"].get<int>();
        answer.erase("__status");
    }
    // The log keeps no secrets: the domain token of setup_email_domain_cloudflare is dropped.
    Json logged = body;
    if (logged.is_object()) logged.erase("cloudflare_token");
    m_pg.transaction([&] {
        m_pg.exec("SET LOCAL ROLE service_role");
        m_pg.exec("INSERT INTO stand_in.function_call_log (name, caller, office_id, request, status, response) "
                  "VALUES ($1, $2::uuid, $3::bigint, $4::jsonb, $5::int, $6::jsonb)",
                  {name, c.userId.empty() ? PgParam() : PgParam(c.userId), c.officeId ? PgParam(std::to_string(c.officeId)) : PgParam(),
                   logged.dump(), std::to_string(status), answer.dump()});
    });
    return Response::json(status, answer);
}

Json FunctionsApi::run(const std::string& name, Context& c) {
    const PgResult script = m_pg.exec(
        "UPDATE stand_in.function_script SET remaining_uses = remaining_uses - 1 WHERE id = ("
        "  SELECT id FROM stand_in.function_script WHERE name = $1 AND (matcher IS NULL OR $2::jsonb @> matcher)"
        "  AND (remaining_uses IS NULL OR remaining_uses > 0) ORDER BY id LIMIT 1 FOR UPDATE) RETURNING status, body",
        {name, c.body.dump()});
    if (script.rows() == 1) {
        Json answer = Json::parse(script.text(0, 1));
        const int status = std::stoi(script.text(0, 0));
        if (status < 200 || status > 299) throw Failure{status, answer};
        return answer;
    }
    if (auto f = m_functions.find(name); f != m_functions.end()) return f->second(*this, c);
    if (auto n = m_notConfigured.find(name); n != m_notConfigured.end()) fail(n->second.first, n->second.second);
    fail(404, "function_not_found");
}

bool FunctionsApi::hasRight(const std::string& key) { return m_pg.exec("SELECT app.has_right($1)", {key}).text() == "t"; }

void FunctionsApi::requireRight(const std::string& key) {
    if (!hasRight(key)) fail(403, "forbidden");
}

void FunctionsApi::requireAdmin(const Context& c) {
    if (c.role != "admin") fail(403, "admin_required");
}

long long FunctionsApi::idIn(const Context& c, const char* key, const char* table, bool required) {
    const auto id = intOf(c.body, key);
    if (!id) {
        if (required) fail(400, "invalid_request");
        return 0;
    }
    const PgResult r = m_pg.exec("SELECT 1 FROM public." + Pg::quoteIdent(table) + " WHERE id = $1::bigint AND office_id = $2::bigint",
                                 {std::to_string(*id), std::to_string(c.officeId)});
    if (r.rows() != 1) fail(403, "forbidden");
    return *id;
}

long long FunctionsApi::writeOutboxMail(const Context& c, const std::string& recipient, const std::string& subject,
                                        const std::string& body, const Json& related) {
    Json rel = related;
    rel["office_id"] = c.officeId;
    return std::stoll(m_pg.exec("INSERT INTO stand_in.outbox_mail (kind, recipient, subject, body, related, produced_by) "
                                "VALUES ('patient_mail', $1, $2, $3, $4::jsonb, 'functions') RETURNING id",
                                {recipient, subject, body, rel.dump()})
                          .text());
}

// --- mail and letters -------------------------------------------------------------------------------

Json FunctionsApi::sendPrescriptionScanEmail(Context& c) {
    const long long id = idIn(c, "prescription_id", "prescription");
    const PgResult r = m_pg.exec(
        "SELECT p.patient_id, coalesce(p.scan_image_path, ''), coalesce(pa.email, ''), o.messaging_enabled "
        "FROM public.prescription p JOIN public.patient pa ON pa.id = p.patient_id AND pa.office_id = p.office_id "
        "JOIN public.office o ON o.id = p.office_id WHERE p.id = $1::bigint",
        {std::to_string(id)});
    if (r.rows() != 1) fail(404, "not_found");
    const std::string patient = r.text(0, 0), scan = r.text(0, 1), email = r.text(0, 2);
    if (email.empty()) return Json{{"ok", true}, {"skipped", "no_email"}};
    const bool messaging = r.text(0, 3) == "t";
    const Json metadata{{"attachment_path", scan}};
    m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, prescription_id, template_identifier, recipient_email, subject, "
              "status, sent_at, metadata) VALUES ($1::bigint, $2::bigint, $3::bigint, 'prescription_scan', $4, 'Ihr Rezept', $5, "
              "CASE WHEN $5 = 'sent' THEN now() END, $6::jsonb)",
              {std::to_string(c.officeId), patient, std::to_string(id), email, messaging ? "sent" : "suppressed", metadata.dump()});
    if (!messaging) return Json{{"ok", true}, {"sent", 0}, {"suppressed", 1}};
    writeOutboxMail(c, email, "Ihr Rezept", "", Json{{"prescription_id", id}, {"attachment", scan}});
    return Json{{"ok", true}, {"sent", 1}};
}

Json FunctionsApi::sendPendingEmail(Context& c) {
    requireRight("messages_tab");
    const long long id = idIn(c, "sent_email_id", "sent_email");
    const PgResult r = m_pg.exec(
        "SELECT s.status, s.deleted, s.recipient_email, s.subject, s.body, o.messaging_enabled FROM public.sent_email s "
        "JOIN public.office o ON o.id = s.office_id WHERE s.id = $1::bigint FOR UPDATE OF s",
        {std::to_string(id)});
    if (r.text(0, 0) != "pending" || r.text(0, 1) == "t") fail(409, "not_pending");
    if (r.text(0, 5) != "t") fail(409, "messaging_disabled");
    if (r.text(0, 2).empty()) fail(422, "no_recipient");
    const std::string subject = c.body.contains("subject") && c.body["subject"].is_string() ? c.body["subject"].get<std::string>() : r.text(0, 3);
    const std::string body = c.body.contains("body_text") && c.body["body_text"].is_string() ? c.body["body_text"].get<std::string>() : r.text(0, 4);
    m_pg.exec("UPDATE public.sent_email SET status = 'sent', sent_at = now(), subject = $2, body = $3, error_message = NULL "
              "WHERE id = $1::bigint",
              {std::to_string(id), subject, body});
    writeOutboxMail(c, r.text(0, 2), subject, body, Json{{"sent_email_id", id}});
    return Json{{"ok", true}};
}

Json FunctionsApi::retryFailedEmail(Context& c) {
    requireRight("messages_tab");
    const long long id = idIn(c, "sent_email_id", "sent_email");
    const std::string address = textOf(c.body, "recipient_email");
    static const QRegularExpression valid(uR"(^[^@\s]+@[^@\s]+\.[^@\s.]+$)"_qs);
    if (!valid.match(QString::fromStdString(address)).hasMatch()) throw Failure{400, Json{{"ok", false}, {"error", "invalid_email"}}};
    const PgResult r = m_pg.exec("SELECT status, deleted, subject, body FROM public.sent_email WHERE id = $1::bigint FOR UPDATE",
                                 {std::to_string(id)});
    if (r.text(0, 0) != "failed" || r.text(0, 1) == "t") throw Failure{409, Json{{"ok", false}, {"error", "not_failed"}}};
    m_pg.exec("UPDATE public.sent_email SET status = 'sent', sent_at = now(), error_message = NULL, recipient_email = $2 WHERE id = $1::bigint",
              {std::to_string(id), address});
    writeOutboxMail(c, address, r.text(0, 2), r.text(0, 3), Json{{"sent_email_id", id}});
    return Json{{"ok", true}};
}

Json FunctionsApi::sendInvoiceEmail(Context& c) {
    std::vector<long long> invoices = intsOf(c.body, "invoice_ids");
    const std::vector<long long> prescriptions = intsOf(c.body, "prescription_ids");
    const std::string office = std::to_string(c.officeId);
    if (!prescriptions.empty()) {
        const PgResult own = m_pg.exec("SELECT count(*) FROM public.prescription WHERE id = ANY($1::bigint[]) AND office_id = $2::bigint",
                                       {idList(prescriptions), office});
        if (std::stoll(own.text()) != (long long)prescriptions.size()) fail(403, "forbidden");
        const PgResult r = m_pg.exec("SELECT id FROM public.invoice WHERE prescription_id = ANY($1::bigint[]) AND office_id = $2::bigint "
                                     "AND NOT deleted ORDER BY id",
                                     {idList(prescriptions), office});
        for (int i = 0; i < r.rows(); ++i) invoices.push_back(std::stoll(r.text(i, 0)));
    } else if (invoices.empty()) {
        fail(400, "invalid_request");
    } else {
        const PgResult own = m_pg.exec("SELECT count(DISTINCT id) FROM public.invoice WHERE id = ANY($1::bigint[]) AND office_id = $2::bigint",
                                       {idList(invoices), office});
        std::vector<long long> unique = invoices;
        std::sort(unique.begin(), unique.end());
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        if (std::stoll(own.text()) != (long long)unique.size()) fail(403, "forbidden");
        invoices = unique;
    }
    const std::string filename = textOf(c.body, "pdf_filename");
    int sent = 0, failed = 0, letters = 0;
    Json failures = Json::array();
    for (long long invoice : invoices) {
        const PgResult r = m_pg.exec(
            "SELECT i.patient_id, coalesce(i.public_invoice_number, ''), coalesce(p.email, ''), p.postal_dispatch, "
            "p.first_name || ' ' || p.last_name, o.messaging_enabled FROM public.invoice i "
            "JOIN public.patient p ON p.id = i.patient_id AND p.office_id = i.office_id JOIN public.office o ON o.id = i.office_id "
            "WHERE i.id = $1::bigint",
            {std::to_string(invoice)});
        if (r.rows() != 1) {
            ++failed;
            failures.push_back("invoice " + std::to_string(invoice) + ": not found");
            continue;
        }
        const std::string patient = r.text(0, 0), number = r.text(0, 1), email = r.text(0, 2);
        const std::string subject = "Ihre Rechnung " + number;
        // The stored PDF is the attachment, never bytes from the request.
        const std::string attachment = office + "/invoices/invoice_" + std::to_string(invoice) + ".pdf";
        const Json metadata{{"invoice_id", invoice}, {"attachment_path", attachment}, {"pdf_filename", filename}};
        if (r.text(0, 3) == "t") {
            const std::string mail = m_pg.exec(
                "INSERT INTO public.sent_email (office_id, patient_id, template_identifier, subject, status, provider, metadata) "
                "VALUES ($1::bigint, $2::bigint, 'invoice', $3, 'pending', 'letter', $4::jsonb) RETURNING id",
                {office, patient, subject, metadata.dump()}).text();
            const std::string letter = m_pg.exec(
                "INSERT INTO public.letter_dispatch (office_id, patient_id, sent_email_id, invoice_id, letter_type, subject, recipient_name, "
                "pages, provider_mode) VALUES ($1::bigint, $2::bigint, $3::bigint, $4::bigint, 'invoice', $5, $6, 1, 'stand_in') RETURNING id",
                {office, patient, mail, std::to_string(invoice), subject, r.text(0, 4)}).text();
            m_pg.exec("INSERT INTO stand_in.outbox_letter (office_id, letter_dispatch_id, recipient, subject, attachment, produced_by) "
                      "VALUES ($1::bigint, $2::bigint, $3, $4, $5, 'send_invoice_email')",
                      {office, letter, r.text(0, 4), subject, attachment});
            ++letters;
            continue;
        }
        if (email.empty()) {
            ++failed;
            failures.push_back("invoice " + std::to_string(invoice) + ": no_email");
            continue;
        }
        const bool messaging = r.text(0, 5) == "t";
        m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, status, sent_at, metadata) "
                  "VALUES ($1::bigint, $2::bigint, 'invoice', $3, $4, $5, CASE WHEN $5 = 'sent' THEN now() END, $6::jsonb)",
                  {office, patient, email, subject, messaging ? "sent" : "suppressed", metadata.dump()});
        if (!messaging) {
            ++failed;
            failures.push_back("invoice " + std::to_string(invoice) + ": messaging_disabled");
            continue;
        }
        writeOutboxMail(c, email, subject, "", Json{{"invoice_id", invoice}, {"attachment", attachment}});
        ++sent;
    }
    return Json{{"ok", true}, {"failed", failed}, {"sent", sent}, {"created", 0}, {"reused", (long long)invoices.size()},
                {"letters", letters}, {"failures", failures}};
}

Json FunctionsApi::sendPartialPaymentNotice(Context& c) {
    const long long id = idIn(c, "invoice_id", "invoice");
    const auto missing = intOf(c.body, "missing_cents");
    if (!missing) fail(400, "invalid_request");
    const PgResult r = m_pg.exec(
        "SELECT i.patient_id, coalesce(i.public_invoice_number, ''), coalesce(p.email, ''), o.messaging_enabled FROM public.invoice i "
        "JOIN public.patient p ON p.id = i.patient_id AND p.office_id = i.office_id JOIN public.office o ON o.id = i.office_id "
        "WHERE i.id = $1::bigint",
        {std::to_string(id)});
    if (r.text(0, 2).empty()) fail(422, "no_recipient");
    const bool messaging = r.text(0, 3) == "t";
    const std::string subject = "Offener Restbetrag zu Rechnung " + r.text(0, 1);
    m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, status, sent_at, metadata) "
              "VALUES ($1::bigint, $2::bigint, 'invoice_wrong_amount', $3, $4, $5, CASE WHEN $5 = 'sent' THEN now() END, $6::jsonb)",
              {std::to_string(c.officeId), r.text(0, 0), r.text(0, 2), subject, messaging ? "sent" : "suppressed",
               Json{{"invoice_id", id}, {"missing_cents", *missing}}.dump()});
    if (messaging) writeOutboxMail(c, r.text(0, 2), subject, "", Json{{"invoice_id", id}, {"missing_cents", *missing}});
    return Json{{"ok", true}};
}

Json FunctionsApi::sendNewAppointmentsEmail(Context& c) {
    const long long patient = idIn(c, "patient_id", "patient");
    const PgResult p = m_pg.exec(
        "SELECT coalesce(p.email, ''), p.appointment_reminders_enabled, o.messaging_enabled FROM public.patient p "
        "JOIN public.office o ON o.id = p.office_id WHERE p.id = $1::bigint",
        {std::to_string(patient)});
    if (p.text(0, 2) != "t") return Json{{"ok", true}, {"skipped", "messaging_disabled"}};
    if (p.text(0, 0).empty()) return Json{{"ok", true}, {"skipped", "no_email"}};
    if (p.text(0, 1) != "t") return Json{{"ok", true}, {"skipped", "unsubscribed"}};
    const PgResult a = m_pg.exec(
        "SELECT coalesce(jsonb_agg(a.id ORDER BY a.start), '[]') FROM public.appointment a WHERE a.patient_id = $1::bigint "
        "AND a.office_id = $2::bigint AND NOT a.deleted AND a.status = 'planned' AND a.start > now() AND NOT EXISTS ("
        "  SELECT 1 FROM public.sent_email s WHERE s.office_id = a.office_id AND s.patient_id = a.patient_id AND NOT s.deleted "
        "  AND s.template_identifier = 'new_appointments' AND jsonb_typeof(s.metadata) = 'object' "
        "  AND s.metadata -> 'appointment_ids' @> to_jsonb(a.id))",
        {std::to_string(patient), std::to_string(c.officeId)});
    const Json ids = Json::parse(a.text());
    if (ids.empty()) return Json{{"ok", true}, {"skipped", "no_new_appointments"}};
    m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, status, metadata) "
              "VALUES ($1::bigint, $2::bigint, 'new_appointments', $3, 'Ihre neuen Termine', 'pending', $4::jsonb)",
              {std::to_string(c.officeId), std::to_string(patient), p.text(0, 0),
               Json{{"hold_kind", "new_appointments"}, {"appointment_ids", ids}}.dump()});
    return Json{{"ok", true}};
}

// --- invoices -----------------------------------------------------------------------------------------

Json FunctionsApi::markInvoicesPaid(Context& c) {
    requireRight("backoffice_tabs");
    std::vector<long long> ids = intsOf(c.body, "invoice_ids");
    if (ids.empty()) fail(400, "invalid_request");
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const PgResult own = m_pg.exec("SELECT count(*) FROM public.invoice WHERE id = ANY($1::bigint[]) AND office_id = $2::bigint",
                                   {idList(ids), std::to_string(c.officeId)});
    if (std::stoll(own.text()) != (long long)ids.size()) fail(403, "forbidden");
    const std::string reason = textOf(c.body, "payment_reason");
    const std::string markedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    const PgResult rows = m_pg.exec("SELECT id, notes FROM public.invoice WHERE id = ANY($1::bigint[]) AND status = 'issued' AND NOT deleted FOR UPDATE",
                                    {idList(ids)});
    int updated = 0;
    for (int i = 0; i < rows.rows(); ++i) {
        PgParam notes = rows.value(i, 1);
        Json parsed = notes ? Json::parse(*notes, nullptr, false) : Json::object();
        if (parsed.is_object()) {
            parsed["manual_payment_reason"] = reason;
            parsed["manual_payment_marked_at"] = markedAt;
            notes = parsed.dump();
        } else {
            // Enciphered or free notes stay as they are.
            std::fprintf(stderr, "mark_invoices_paid: notes of invoice %s left unchanged\n", rows.text(i, 0).c_str());
        }
        m_pg.exec("UPDATE public.invoice SET status = 'paid', notes = $2 WHERE id = $1::bigint", {rows.text(i, 0), notes});
        ++updated;
    }
    return Json{{"ok", true}, {"updated", updated}};
}

// --- links ----------------------------------------------------------------------------------------------

Json FunctionsApi::createFormToken(Context& c) {
    const long long patient = idIn(c, "patient_id", "patient");
    const bool withPrescription = c.body.contains("prescription_id") && !c.body["prescription_id"].is_null();
    const long long prescription = withPrescription ? idIn(c, "prescription_id", "prescription") : 0;
    const std::string purpose = textOf(c.body, "purpose");
    if (purpose.empty()) fail(400, "invalid_request");
    const std::string token = randomHex(32);
    m_pg.exec("INSERT INTO stand_in.form_token (token, office_id, patient_id, prescription_id, purpose, appointment_type, expires_at) "
              "VALUES ($1, $2::bigint, $3::bigint, $4::bigint, $5, $6, now() + interval '7 days')",
              {token, std::to_string(c.officeId), std::to_string(patient), withPrescription ? PgParam(std::to_string(prescription)) : PgParam(),
               purpose, textOf(c.body, "appointment_type").empty() ? PgParam() : PgParam(textOf(c.body, "appointment_type"))});
    return Json{{"ok", true}, {"url", m_baseUrl + "/form?token=" + token}};
}

// --- sender domain and bank -------------------------------------------------------------------------------

namespace {
void requireOwnOffice(const FunctionsApi::Context& c) {
    const auto office = intOf(c.body, "office_id");
    if (!office) fail(400, "invalid_request");
    if (*office != c.officeId) fail(403, "forbidden");
}
}  // namespace

Json FunctionsApi::connectEmailDomain(Context& c) {
    requireOwnOffice(c);
    requireRight("office_settings");
    const std::string domain = textOf(c.body, "domain");
    static const QRegularExpression host(uR"(^(?=.{4,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]([a-z0-9-]{0,61}[a-z0-9])?$)"_qs);
    if (!host.match(QString::fromStdString(domain)).hasMatch()) fail(400, "invalid_domain");
    const PgResult other = m_pg.exec("SELECT 1 FROM public.office WHERE lower(email_domain) = $1 AND id <> $2::bigint",
                                     {domain, std::to_string(c.officeId)});
    if (other.rows() > 0) fail(409, "domain_claimed_by_other_office");
    m_pg.exec("UPDATE public.office SET email_domain = $2, email_domain_status = 'pending' WHERE id = $1::bigint",
              {std::to_string(c.officeId), domain});
    return Json{{"dns_records", Json::array({
                     Json{{"type", "TXT"}, {"name", "resend._domainkey." + domain}, {"value", "p=MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC" + randomHex(16)}},
                     Json{{"type", "MX"}, {"name", "send." + domain}, {"value", "feedback-smtp.eu-west-1.amazonses.com"}, {"priority", 10}},
                     Json{{"type", "TXT"}, {"name", "send." + domain}, {"value", "v=spf1 include:amazonses.com ~all"}},
                 })}};
}

Json FunctionsApi::disconnectEmailDomain(Context& c) {
    requireOwnOffice(c);
    requireRight("office_settings");
    m_pg.exec("UPDATE public.office SET email_domain = NULL, email_domain_status = NULL WHERE id = $1::bigint", {std::to_string(c.officeId)});
    return Json{{"ok", true}};
}

Json FunctionsApi::verifyEmailDomain(Context& c) {
    requireOwnOffice(c);
    requireRight("office_settings");
    const PgResult r = m_pg.exec("SELECT email_domain_status FROM public.office WHERE id = $1::bigint", {std::to_string(c.officeId)});
    return Json{{"status", r.isNull(0, 0) ? Json(nullptr) : Json(r.text())}};
}

Json FunctionsApi::disconnectBankAccount(Context& c) {
    requireOwnOffice(c);
    requireRight("office_settings");
    m_pg.exec("UPDATE public.office SET bank_connection_status = NULL, bank_connection_started_at = NULL WHERE id = $1::bigint",
              {std::to_string(c.officeId)});
    return Json{{"ok", true}};
}

// --- calendar feed ----------------------------------------------------------------------------------------

Response FunctionsApi::calendarFeed(const Request& request) {
    const std::string token = request.queryValue("token");
    Response notFound = Response::json(404, Json{{"error", "not_found"}});
    if (request.method != "GET" && request.method != "HEAD") return Response::json(405, Json{{"error", "method_not_allowed"}});
    if (token.empty() || token.size() > 256) return notFound;
    const std::string key = sha256Hex(token);
    const long long minute = nowSeconds() / 60;
    auto& [at, calls] = m_feedRate[key];
    if (at != minute) at = minute, calls = 0;
    if (++calls > 30) return Response::json(429, Json{{"error", "rate_limited"}});
    if (m_feedRate.size() > 10000) m_feedRate.clear();

    return m_pg.transaction([&]() -> Response {
        m_pg.exec("SET LOCAL ROLE service_role");
        // Compared by digest, then once more in constant time.
        const PgResult t = m_pg.exec(
            "SELECT id, office_id, calendar_feed_token FROM public.therapist WHERE calendar_feed_token IS NOT NULL "
            "AND calendar_feed_token <> '' AND NOT deleted AND sha256(convert_to(calendar_feed_token, 'UTF8')) = sha256(convert_to($1, 'UTF8'))",
            {token});
        if (t.rows() != 1 || !constantTimeEquals(t.text(0, 2), token)) return notFound;
        const PgResult a = m_pg.exec(
            "SELECT a.id, to_json(a.start)#>>'{}', to_json(a.\"end\")#>>'{}', to_json(a.created_at)#>>'{}', "
            "coalesce((SELECT string_agg(coalesce(nullif(tr.short_name, ''), tr.name), ', ' ORDER BY tr.id) FROM public.appointment_treatment at "
            "  JOIN public.treatment tr ON tr.id = at.treatment_id AND tr.office_id = at.office_id WHERE at.appointment_id = a.id), '') "
            "FROM public.appointment a WHERE a.therapist_id = $1::bigint AND a.office_id = $2::bigint AND NOT a.deleted "
            "AND a.status NOT IN ('cancelled', 'canceled') AND a.start >= now() - interval '30 days' AND a.start <= now() + interval '180 days' "
            "ORDER BY a.start, a.id",
            {t.text(0, 0), t.text(0, 1)});
        const std::string stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toStdString();
        std::string ics = icalLine("BEGIN:VCALENDAR") + icalLine("VERSION:2.0") + icalLine("PRODID:-//HalVex//Termine//DE") +
                          icalLine("CALSCALE:GREGORIAN") + icalLine("METHOD:PUBLISH") + icalLine("X-WR-CALNAME:HalVex-Termine");
        for (int i = 0; i < a.rows(); ++i) {
            const std::string treatments = a.text(i, 4);
            // Patient initials need the field cipher; the stand-in names the appointment only.
            const std::string summary = treatments.empty() ? "Termin" : "Termin " + treatments;
            ics += icalLine("BEGIN:VEVENT") + icalLine("UID:" + a.text(i, 0) + "@standin") + icalLine("DTSTAMP:" + stamp) +
                   icalLine("DTSTART:" + icalTime(a.text(i, 1))) + icalLine("DTEND:" + icalTime(a.text(i, 2))) +
                   icalLine("CREATED:" + icalTime(a.text(i, 3))) + icalLine("SUMMARY:" + icalText(summary)) + icalLine("END:VEVENT");
        }
        ics += icalLine("END:VCALENDAR");
        Response r;
        r.status = 200;
        r.contentType = "text/calendar; charset=utf-8";
        r.body = ics;
        r.headers.emplace_back("Content-Disposition", "inline; filename=\"HalVex-Termine.ics\"");
        return r;
    });
}

}  // namespace halvex::backend
