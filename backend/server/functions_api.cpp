/*
 * Answers named function calls sent by POST, and a calendar feed opened by token. handle starts
 * one transaction, finds the caller's profile and practice, and passes a Context to run, which
 * tries a scripted answer, then the function table, then the names without a provider. Handlers
 * refuse by throwing Failure, which handle turns into status and JSON, as it does a PgError; it
 * then logs the call in a second transaction. Mail handlers record a sent_email row and, when the
 * mail goes out at once, a copy in the outbox. calendarFeed bypasses all this and has no caller.
 */
#include "functions_api.h"

#include "crypto.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <tuple>

namespace halvex::backend {

namespace {

using Failure = FunctionsApi::Failure;

// Leaves the handler at once; handle catches the Failure and answers with its status. Being
// noreturn, it can also end a function such as run that must return a value.
[[noreturn]] void fail(int status, const std::string& code) { throw Failure{status, Json{{"error", code}}}; }

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// An integer member (a JSON integer or an integral number or digit text), or none.
std::optional<long long> intOf(const Json& body, const char* key) {
    // A body that is not an object counts as one without the member, so a JSON array sent as the
    // body gives none here instead of a type error.
    if (!body.is_object() || !body.contains(key)) return std::nullopt;
    const Json& v = body[key];
    if (v.is_number_integer()) return v.get<long long>();
    // The round trip through long long accepts only whole numbers: 3.0 gives 3, while 3.5 comes
    // back as 3 and is refused.
    if (v.is_number_float() && v.get<double>() == double(static_cast<long long>(v.get<double>()))) return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // At most 18 digits pass, which fit a long long whatever they are, so stoll cannot
        // overflow. Signs are refused in text: "-5" gives none, although the JSON integer -5 is
        // taken.
        if (!s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::stoll(s);
    }
    return std::nullopt;
}

// A missing member gives an empty list, and the callers decide whether that is an error. A member
// that is present but not an array, null included, is refused with 400.
std::vector<long long> intsOf(const Json& body, const char* key) {
    std::vector<long long> out;
    if (!body.is_object() || !body.contains(key)) return out;
    if (!body[key].is_array()) fail(400, "invalid_request");
    for (const Json& v : body[key]) {
        // Each element is wrapped in a one-member object so that intOf's rules hold for it too:
        // [4, "5", 6.0] gives 4, 5, 6. One bad element refuses the whole list.
        const auto id = intOf(Json{{"v", v}}, "v");
        if (!id) fail(400, "invalid_request");
        out.push_back(*id);
    }
    return out;
}

// Builds a PostgreSQL array literal that is bound as one parameter and cast to bigint[]: 3 and 7
// give "{3,7}", no ids give "{}". The elements are integers, so none needs quoting.
std::string idList(const std::vector<long long>& ids) {
    std::string s = "{";
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s + "}";
}

// A missing member, one of another type and an empty text all come back as the empty string.
// Callers that must tell them apart, such as sendPendingEmail, look at the body themselves.
std::string textOf(const Json& body, const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

// An iCalendar TEXT value (RFC 5545 3.3.11) of UTF-8 text: backslash, ";" and "," escaped, a line break (CR
// LF, CR or LF) written "\\n". A text value holds no other control character but the tab: the rest (C0,
// DEL and C1) are left out.
std::string icalText(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Works byte by byte on UTF-8. The characters tested here are ASCII and never occur inside
        // a multi-byte sequence, so longer characters are copied through whole.
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += char(c);
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            // The LF of a CR LF pair is stepped over, otherwise one line break would be written as
            // two.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            continue;
        } else if (c == 0xC2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0x80) {
            // C1 characters are two bytes in UTF-8, 0xC2 followed by 0x80 to 0x9F, and both are
            // dropped. The mask lets C2 A0, the no-break space, through: 0xA0 & 0xE0 is 0xA0, not
            // 0x80.
            ++i;  // U+0080 to U+009F
        } else {
            out += char(c);
        }
    }
    return out;
}

// Folds a content line so that no line exceeds 75 octets (the line break not counted) and no UTF-8
// sequence is split: a sequence that would run past the limit starts the next line.
std::string icalLine(const std::string& line) {
    // The limit counts bytes, not characters. An ASCII line of 75 stays whole, and one of 80
    // becomes a line of 75 and a second one of a space and the last 5.
    constexpr std::size_t kMaxOctets = 75;
    std::string out;
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size();) {
        // A lead byte and the continuation bytes after it (at most three).
        std::size_t end = i + 1;
        while (end < line.size() && end - i < 4 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
        if (width + (end - i) > kMaxOctets) {
            out += "\r\n ";
            // The space that marks a continuation line counts towards its 75 octets, so such a
            // line takes at most 74 octets of content.
            width = 1;
        }
        out.append(line, i, end - i);
        width += end - i;
        i = end;
    }
    return out + "\r\n";
}

// A character that shows nothing: a control or format character (bidi marks, zero-width space, byte-order
// mark) or a separator.
bool invisible(QStringView grapheme) {
    // One code point outside these categories makes the whole grapheme visible, so a letter joined
    // with a format character still counts. An empty view gives true.
    for (const char32_t c : grapheme.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: continue;
        default: return false;
        }
    }
    return true;
}

// The initial of a name: its first user-perceived character that shows, upper-cased; empty when none shows.
// A letter whose capital is two letters keeps one ("ß" becomes "ẞ", not "SS").
std::string initialOf(const QString& name) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    QString first;
    // Walks the name one grapheme at a time. At the end of the text toNextBoundary returns -1,
    // which is below begin and ends the loop; an empty name never enters it.
    for (qsizetype begin = 0, end = graphemes.toNextBoundary(); end > begin; begin = end, end = graphemes.toNextBoundary()) {
        if (invisible(QStringView(name).sliced(begin, end - begin))) continue;
        // Composing first turns a letter followed by a combining accent into the single
        // precomposed character where one exists, so the comparison and upper-casing below see one
        // form.
        first = name.sliced(begin, end - begin).normalized(QString::NormalizationForm_C);
        break;
    }
    if (first.isEmpty()) return {};
    if (first == u"ß") return "ẞ";
    const QString upper = first.toUpper();
    QTextBoundaryFinder upperGraphemes(QTextBoundaryFinder::Grapheme, upper);
    // The first boundary lies at the end of the text only when the capital is a single grapheme.
    // Otherwise the character is kept in its original case.
    const bool oneCharacter = upperGraphemes.toNextBoundary() == upper.size();
    return (oneCharacter ? upper : first).toStdString();
}

// HTTP requires a 405 answer to name the permitted methods in an Allow header, so both entry
// points build that answer here.
Response methodNotAllowed(const char* allowed) {
    Response r = Response::json(405, Json{{"error", "method_not_allowed"}});
    r.headers.emplace_back("Allow", allowed);
    return r;
}

// Converts an ISO time with offset to the UTC form iCalendar uses: 09:30 at +02:00 ends in
// "T073000Z". The quoted T and Z in the pattern are literal letters, not format codes.
std::string icalTime(const std::string& iso) {
    QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    return t.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toStdString();
}

}  // namespace

// Fills the two tables that run searches by function name. m_functions holds the handlers and
// m_notConfigured a status and error code for names that have no handler. The cipher is built once
// from the settings and shared by the handlers and the calendar feed.
FunctionsApi::FunctionsApi(Pg& pg, const Settings& settings, std::string baseUrl)
    : m_pg(pg), m_settings(settings), m_cipher(settings.fieldCipherKey), m_baseUrl(std::move(baseUrl)) {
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
        {"revoke_device_session", &FunctionsApi::revokeDeviceSession},
        {"delete_office_user", &FunctionsApi::deleteOfficeUser},
        {"invite_user_to_office", &FunctionsApi::inviteUserToOffice},
        {"send_selection_email", &FunctionsApi::sendSelectionEmail},
        {"delete_own_account", &FunctionsApi::deleteOwnAccount},
        {"unlock_pin", &FunctionsApi::unlockPin},
        {"fetch_bank_transactions", &FunctionsApi::fetchBankTransactions},
        {"send_appointment_change_emails", &FunctionsApi::sendAppointmentChangeEmails},
        {"gemini_detect_mirror", [](FunctionsApi&, Context&) { return Json{{"mirrored", false}}; }},
        {"flatten_pdf", [](FunctionsApi&, Context& c) {
             // The PDF text is handed back exactly as received; it is checked only for being a
             // string and is not decoded.
             if (!c.body.contains("pdf_base64") || !c.body["pdf_base64"].is_string()) fail(400, "invalid_request");
             return Json{{"pdf_base64", c.body["pdf_base64"]}};
         }},
    };
    // These names get an answer of their own, so a caller can tell a known function without a
    // provider (503) from an unknown name (404). A matching script still comes before this table.
    for (const char* name : {"lookup_address", "help_assistant", "gemini_text", "gemini_avatar", "gemini_scan", "map_patient_import_columns",
                             "analyze_anamnesis_form", "verify_signature", "generate_chart_spec"})
        m_notConfigured[name] = {503, "not_configured"};
    m_notConfigured["connect_bank_account"] = {503, "bank_api_not_configured"};
    m_notConfigured["setup_email_domain_cloudflare"] = {503, "resend_not_configured"};
}

// Method and role are checked before the body is parsed, and these first refusals return without a
// log row. Once the transaction starts, a result, a Failure and a PgError all end up in status and
// answer, which are logged and sent in one place.
Response FunctionsApi::handle(const Request& request, const Caller& caller, const std::string& name) {
    // The functions are called with POST; a GET (or HEAD) runs none of them.
    if (request.method != "POST") return methodNotAllowed("POST");
    if (caller.role != "authenticated") return Response::json(401, Json{{"error", "unauthorized"}});
    JsonTextError error = JsonTextError::none;
    // An empty body counts as {}, and so does a JSON null further down, so functions without
    // parameters may be called with no body at all.
    Json body = request.body.empty() ? Json::object() : parseRequestJson(request.body, &error);
    if (error == JsonTextError::tooLarge) return Response::json(413, Json{{"error", "payload_too_large"}});
    if (body.is_discarded()) return Response::json(400, Json{{"error", "invalid_json"}});
    if (body.is_null()) body = Json::object();
    Context c;
    // A token without "sub" leaves userId empty, which the log writes as NULL.
    c.userId = caller.claims.value("sub", "");
    c.body = body;
    int status = 200;
    Json answer;
    try {
        answer = m_pg.transaction([&] {
            RestApi::applyRequestSettings(m_pg, request, Caller{"service_role", caller.claims});
            // The request settings carry the role service_role but keep the caller's claims, on
            // which auth.uid() depends here. The handlers therefore check the practice themselves,
            // through idIn or an office_id condition.
            const PgResult me = m_pg.exec("SELECT id, office_id, role FROM public.user_profile WHERE uuid = auth.uid() AND office_id IS NOT NULL");
            // A caller without a profile in a practice is refused before a handler, or even a
            // script, is looked up. officeId then still holds its initial value.
            if (me.rows() != 1) fail(403, "forbidden");
            c.profileId = std::stoll(me.text(0, 0));
            c.officeId = std::stoll(me.text(0, 1));
            c.role = me.text(0, 2);
            return run(name, c);
        });
        // run returned an empty Json for a scripted refusal; its status and body take that
        // answer's place once the transaction has returned.
        if (c.scriptedRefusal) std::tie(status, answer) = *c.scriptedRefusal;
    } catch (const Failure& f) {
        status = f.status;
        answer = f.body;
    } catch (const PgError& e) {
        std::fprintf(stderr, "❌ function %s: %s %s\n", name.c_str(), e.sqlstate.c_str(), e.message.c_str());
        // Refusals of the request's input answer as the REST layer answers them; 500 stays for the
        // server's own faults.
        status = fromPgError(e, false).status;
        // The caller sees only a general code, and the database's own message goes to stderr. A
        // 409 gives "conflict" and a 422 gives "invalid_request", while 500 and above give
        // "internal_error".
        answer = Json{{"error", status == 403 ? "forbidden" : status == 409 ? "conflict" : status == 413 ? "payload_too_large"
                                : status < 500 ? "invalid_request" : "internal_error"}};
    }
    // A handler sets "__status" to answer with an error status and still return normally, where
    // fail would leave the transaction by an exception. fetchBankTransactions does so. The member
    // is removed before the answer is logged or sent.
    if (answer.contains("__status")) {
        status = answer["__status"].get<int>();
        answer.erase("__status");
    }
    // The log keeps no secrets: the domain token of setup_email_domain_cloudflare is dropped.
    Json logged = body;
    if (logged.is_object()) logged.erase("cloudflare_token");
    // Runs in a transaction of its own after the call's has ended, so refused calls get a row too.
    // Unknown user and practice become NULL. sendSelectionEmail counts these rows for its rate
    // limit, which makes name, office_id, status and created_at more than diagnostics.
    auto log = [&](const PgParam& request) {
        m_pg.transaction([&] {
            m_pg.exec("SET LOCAL ROLE service_role");
            m_pg.exec("INSERT INTO stand_in.function_call_log (name, caller, office_id, request, status, response) "
                      "VALUES ($1, $2::uuid, $3::bigint, $4::jsonb, $5::int, $6::jsonb)",
                      {name, c.userId.empty() ? PgParam() : PgParam(c.userId), c.officeId ? PgParam(std::to_string(c.officeId)) : PgParam(),
                       request, std::to_string(status), answer.dump()});
        });
    };
    try {
        log(logged.dump());
    } catch (const PgError& e) {
        // A body the log cannot hold (a NUL character in a text) is logged without it.
        if (e.sqlstate.rfind("22", 0) != 0) throw;
        // SQLSTATE class 22 is PostgreSQL's data exceptions. The second attempt sends NULL for the
        // request and keeps name, status and answer; an error of another class is thrown on.
        log(std::nullopt);
    }
    return Response::json(status, answer);
}

// Decides who answers, in a fixed order: the practice check, a matching script, the function
// table, the unconfigured names, then 404. A script thus replaces a real handler of the same name,
// along with the checks inside that handler.
Json FunctionsApi::run(const std::string& name, Context& c) {
    // A practice named in the body must be the caller's, whatever answers.
    if (c.body.is_object() && c.body.contains("office_id") && !c.body["office_id"].is_null()) {
        // Applies even to functions that never read office_id. A missing or null value passes
        // here; handlers that need it named call requireOwnOffice as well.
        const auto office = intOf(c.body, "office_id");
        if (!office) fail(400, "invalid_request");
        if (*office != c.officeId) fail(403, "forbidden");
    }
    // Chart specifications describe the practice's finances.
    if (name == "generate_chart_spec") requireRight("finance_statistics");
    // Picks the matching script with the lowest id and counts down its uses in one statement; the
    // row lock keeps two calls from reading the same count. A NULL matcher fits every body, and
    // {"kind": "user"} fits each body that contains that pair. A NULL remaining_uses stays NULL
    // when one is subtracted, so such a script never runs out.
    const PgResult script = m_pg.exec(
        "UPDATE stand_in.function_script SET remaining_uses = remaining_uses - 1 WHERE id = ("
        "  SELECT id FROM stand_in.function_script WHERE name = $1 AND (matcher IS NULL OR $2::jsonb @> matcher)"
        "  AND (remaining_uses IS NULL OR remaining_uses > 0) ORDER BY id LIMIT 1 FOR UPDATE) RETURNING status, body",
        {name, c.body.dump()});
    if (script.rows() == 1) {
        Json answer = Json::parse(script.text(0, 1));
        const int status = std::stoi(script.text(0, 0));
        if (status < 200 || status > 299) {
            // Stored in the Context instead of thrown, so that the transaction lambda returns
            // normally after the script's use has been counted down.
            c.scriptedRefusal = std::pair{status, std::move(answer)};
            return Json();
        }
        // Scripted provider answers take the effects the provider's flow has on the practice.
        const std::string office = std::to_string(c.officeId);
        // A scripted success skips the handler, so the right that guards these settings has to be
        // asked for here, before the practice's row is changed.
        if (name == "connect_bank_account" || name == "verify_email_domain" || name == "setup_email_domain_cloudflare")
            requireRight("office_settings");
        if (name == "connect_bank_account")
            m_pg.exec("UPDATE public.office SET bank_connection_status = 'pending', bank_connection_started_at = now() WHERE id = $1::bigint", {office});
        // The scripted status reaches the practice only when it is a text and a domain is entered;
        // without a domain the UPDATE matches no row and the answer is still returned.
        if ((name == "verify_email_domain" || name == "setup_email_domain_cloudflare") && answer.is_object() && answer.contains("status") &&
            answer["status"].is_string())
            m_pg.exec("UPDATE public.office SET email_domain_status = $2 WHERE id = $1::bigint AND email_domain IS NOT NULL",
                      {office, answer["status"].get<std::string>()});
        return answer;
    }
    // The entries are called with this object and the Context, which fits both the member
    // functions and the two lambdas in the table.
    if (auto f = m_functions.find(name); f != m_functions.end()) return f->second(*this, c);
    if (auto n = m_notConfigured.find(name); n != m_notConfigured.end()) fail(n->second.first, n->second.second);
    fail(404, "function_not_found");
}

// The database decides, from the identity set for the current transaction, so it must be called
// inside the one that handle opened. PostgreSQL writes a true boolean as "t".
bool FunctionsApi::hasRight(const std::string& key) { return m_pg.exec("SELECT app.has_right($1)", {key}).text() == "t"; }

void FunctionsApi::requireRight(const std::string& key) {
    if (!hasRight(key)) fail(403, "forbidden");
}

// The role compared is the one read from user_profile in handle, not the role in the caller's
// token.
void FunctionsApi::requireAdmin(const Context& c) {
    if (c.role != "admin") fail(403, "admin_required");
}

// Reads a record id from the body and proves that the record belongs to the caller's practice.
// Handlers call it before using an id, and their later queries by id alone rely on it.
long long FunctionsApi::idIn(const Context& c, const char* key, const char* table, bool required) {
    const auto id = intOf(c.body, key);
    if (!id) {
        // 0 stands for "not given" when the id is optional. A value that is present but not a
        // whole number is treated the same way.
        if (required) fail(400, "invalid_request");
        return 0;
    }
    // A table name cannot be a bound parameter, so it is quoted into the statement. The callers in
    // this class pass fixed names, never text from the body.
    const PgResult r = m_pg.exec("SELECT 1 FROM public." + Pg::quoteIdent(table) + " WHERE id = $1::bigint AND office_id = $2::bigint",
                                 {std::to_string(*id), std::to_string(c.officeId)});
    // A record that does not exist and one of another practice get the same 403, so the answer
    // does not reveal which ids are in use.
    if (r.rows() != 1) fail(403, "forbidden");
    return *id;
}

// Puts one patient mail into the outbox in readable form. All three texts go through decrypt,
// which leaves plain text alone, so callers may pass stored columns or clear text. The practice id
// is added to a copy of related.
long long FunctionsApi::writeOutboxMail(const Context& c, const std::string& recipient, const std::string& subject,
                                        const std::string& body, const Json& related) {
    Json rel = related;
    rel["office_id"] = c.officeId;
    return std::stoll(m_pg.exec("INSERT INTO stand_in.outbox_mail (kind, recipient, subject, body, related, produced_by) "
                                "VALUES ('patient_mail', $1, $2, $3, $4::jsonb, 'functions') RETURNING id",
                                {m_cipher.decrypt(recipient), m_cipher.decrypt(subject), m_cipher.decrypt(body), rel.dump()})
                          .text());
}

// --- mail and letters -------------------------------------------------------------------------------

Json FunctionsApi::sendPrescriptionScanEmail(Context& c) {
    // The id is checked against the practice first; the query that follows therefore selects by
    // prescription id alone.
    const long long id = idIn(c, "prescription_id", "prescription");
    const PgResult r = m_pg.exec(
        "SELECT p.patient_id, coalesce(p.scan_image_path, ''), coalesce(pa.email, ''), o.messaging_enabled "
        "FROM public.prescription p JOIN public.patient pa ON pa.id = p.patient_id AND pa.office_id = p.office_id "
        "JOIN public.office o ON o.id = p.office_id WHERE p.id = $1::bigint",
        {std::to_string(id)});
    if (r.rows() != 1) fail(404, "not_found");
    const std::string patient = r.text(0, 0), scan = r.text(0, 1), email = r.text(0, 2);
    // No address is an ordinary outcome, answered with ok and a reason, and leaves no sent_email
    // row.
    if (email.empty()) return Json{{"ok", true}, {"skipped", "no_email"}};
    const bool messaging = r.text(0, 3) == "t";
    const Json metadata{{"attachment_path", scan}};
    // The address is stored as the patient row holds it, possibly enciphered. $5 decides both the
    // status and whether sent_at is set, so a suppressed mail has no sending time.
    m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, prescription_id, template_identifier, recipient_email, subject, "
              "status, sent_at, metadata) VALUES ($1::bigint, $2::bigint, $3::bigint, 'prescription_scan', $4, 'Ihr Rezept', $5, "
              "CASE WHEN $5 = 'sent' THEN now() END, $6::jsonb)",
              {std::to_string(c.officeId), patient, std::to_string(id), email, messaging ? "sent" : "suppressed", metadata.dump()});
    // With messaging switched off the sent_email row stays as a record, but nothing reaches the
    // outbox.
    if (!messaging) return Json{{"ok", true}, {"sent", 0}, {"suppressed", 1}};
    writeOutboxMail(c, email, "Ihr Rezept", "", Json{{"prescription_id", id}, {"attachment", scan}});
    return Json{{"ok", true}, {"sent", 1}};
}

Json FunctionsApi::sendPendingEmail(Context& c) {
    requireRight("messages_tab");
    const long long id = idIn(c, "sent_email_id", "sent_email");
    // FOR UPDATE OF s locks the mail but not the practice's row. A second send of the same mail
    // waits here, then reads 'sent' and is refused with 409, so the mail goes out once.
    const PgResult r = m_pg.exec(
        "SELECT s.status, s.deleted, s.recipient_email, s.subject, s.body, o.messaging_enabled FROM public.sent_email s "
        "JOIN public.office o ON o.id = s.office_id WHERE s.id = $1::bigint FOR UPDATE OF s",
        {std::to_string(id)});
    if (r.text(0, 0) != "pending" || r.text(0, 1) == "t") fail(409, "not_pending");
    if (r.text(0, 5) != "t") fail(409, "messaging_disabled");
    // The refusals run from state to content: 409 when the mail is no longer pending or messaging
    // is off, 422 when the mail itself lacks an address.
    if (r.text(0, 2).empty()) fail(422, "no_recipient");
    // Edited texts arrive in the clear and are stored enciphered like the row's own.
    const std::string subject = c.body.contains("subject") && c.body["subject"].is_string()
                                    ? m_cipher.encrypt(c.body["subject"].get<std::string>()) : r.text(0, 3);
    // An absent text keeps the stored one, while an empty text given on purpose replaces it. That
    // is why the body is examined directly here and not through textOf.
    const std::string body = c.body.contains("body_text") && c.body["body_text"].is_string()
                                 ? m_cipher.encrypt(c.body["body_text"].get<std::string>()) : r.text(0, 4);
    m_pg.exec("UPDATE public.sent_email SET status = 'sent', sent_at = now(), subject = $2, body = $3, error_message = NULL "
              "WHERE id = $1::bigint",
              {std::to_string(id), subject, body});
    // subject and body may be enciphered at this point; writeOutboxMail deciphers them, so the row
    // and the outbox carry the same text in two forms.
    writeOutboxMail(c, r.text(0, 2), subject, body, Json{{"sent_email_id", id}});
    return Json{{"ok", true}};
}

Json FunctionsApi::retryFailedEmail(Context& c) {
    requireRight("messages_tab");
    const long long id = idIn(c, "sent_email_id", "sent_email");
    const std::string address = textOf(c.body, "recipient_email");
    // Asks for one "@", no white space, and a dot in the domain with at least one character after
    // the last dot. It is static, so the pattern is built only at the first call.
    static const QRegularExpression valid(uR"(^[^@\s]+@[^@\s]+\.[^@\s.]+$)"_qs);
    // Thrown directly because the refusals of this function also carry "ok": false, which fail
    // does not add.
    if (!valid.match(QString::fromStdString(address)).hasMatch()) throw Failure{400, Json{{"ok", false}, {"error", "invalid_email"}}};
    const PgResult r = m_pg.exec("SELECT status, deleted, subject, body FROM public.sent_email WHERE id = $1::bigint FOR UPDATE",
                                 {std::to_string(id)});
    // Read under the row lock, so of two retries at once the second finds the status changed and
    // gets 409.
    if (r.text(0, 0) != "failed" || r.text(0, 1) == "t") throw Failure{409, Json{{"ok", false}, {"error", "not_failed"}}};
    // The corrected address replaces the old one and is stored enciphered, while the outbox call
    // below takes the clear text straight from the request.
    m_pg.exec("UPDATE public.sent_email SET status = 'sent', sent_at = now(), error_message = NULL, recipient_email = $2 WHERE id = $1::bigint",
              {std::to_string(id), m_cipher.encrypt(address)});
    writeOutboxMail(c, address, r.text(0, 2), r.text(0, 3), Json{{"sent_email_id", id}});
    return Json{{"ok", true}};
}

// Records one mail or letter per invoice and reports the result as counts. Bad input and foreign
// ids refuse the whole call, but a problem with a single invoice inside the loop is only counted
// and described, and the others still go out.
Json FunctionsApi::sendInvoiceEmail(Context& c) {
    std::vector<long long> invoices = intsOf(c.body, "invoice_ids");
    const std::vector<long long> prescriptions = intsOf(c.body, "prescription_ids");
    const std::string office = std::to_string(c.officeId);
    if (!prescriptions.empty()) {
        const PgResult own = m_pg.exec("SELECT count(*) FROM public.prescription WHERE id = ANY($1::bigint[]) AND office_id = $2::bigint",
                                       {idList(prescriptions), office});
        if (std::stoll(own.text()) != (long long)prescriptions.size()) fail(403, "forbidden");
        // The drafts being issued: never an issued, paid or cancelled invoice of the prescription, nor a storno.
        const PgResult r = m_pg.exec("SELECT id FROM public.invoice WHERE prescription_id = ANY($1::bigint[]) AND office_id = $2::bigint "
                                     "AND NOT deleted AND status = 'draft' ORDER BY id",
                                     {idList(prescriptions), office});
        for (int i = 0; i < r.rows(); ++i) invoices.push_back(std::stoll(r.text(i, 0)));
    } else if (invoices.empty()) {
        fail(400, "invalid_request");
    } else {
        const PgResult own = m_pg.exec("SELECT count(DISTINCT id) FROM public.invoice WHERE id = ANY($1::bigint[]) AND office_id = $2::bigint",
                                       {idList(invoices), office});
        // Sorted and without repeats, the list can be compared with the DISTINCT count: 7, 7, 9
        // becomes 7, 9 and needs a count of 2. It then replaces the request's list, so a repeated
        // id does not send twice.
        std::vector<long long> unique = invoices;
        std::sort(unique.begin(), unique.end());
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        if (std::stoll(own.text()) != (long long)unique.size()) fail(403, "forbidden");
        invoices = unique;
    }
    // The requested file name is only noted in the metadata; it plays no part in the attachment
    // path.
    const std::string filename = textOf(c.body, "pdf_filename");
    int sent = 0, failed = 0, letters = 0;
    Json failures = Json::array();
    for (long long invoice : invoices) {
        const PgResult r = m_pg.exec(
            "SELECT i.patient_id, coalesce(i.public_invoice_number, ''), coalesce(p.email, ''), p.postal_dispatch, "
            "coalesce(p.first_name, ''), coalesce(p.last_name, ''), o.messaging_enabled FROM public.invoice i "
            "JOIN public.patient p ON p.id = i.patient_id AND p.office_id = i.office_id JOIN public.office o ON o.id = i.office_id "
            "WHERE i.id = $1::bigint",
            {std::to_string(invoice)});
        // The joins also require patient and invoice to share a practice, so an invoice whose
        // patient does not fit is reported as "not found" too.
        if (r.rows() != 1) {
            ++failed;
            failures.push_back("invoice " + std::to_string(invoice) + ": not found");
            continue;
        }
        const std::string patient = r.text(0, 0), number = r.text(0, 1), email = r.text(0, 2);
        const std::string subject = "Ihre Rechnung " + number;
        // Deciphered because the letter needs a readable recipient; without a key both parts come
        // back as stored.
        const std::string name = m_cipher.decrypt(r.text(0, 4)) + " " + m_cipher.decrypt(r.text(0, 5));
        // The stored PDF is the attachment, never bytes from the request.
        const std::string attachment = office + "/invoices/invoice_" + std::to_string(invoice) + ".pdf";
        const Json metadata{{"invoice_id", invoice}, {"attachment_path", attachment}, {"pdf_filename", filename}};
        // Postal dispatch comes before every mail check, so such a patient needs no address and
        // the practice's messaging switch is not consulted.
        if (r.text(0, 3) == "t") {
            // A letter takes three rows in this order, since each later one needs the id of an
            // earlier one: the sent_email row, the letter_dispatch that points to it, and the
            // outbox letter that points to the dispatch.
            const std::string mail = m_pg.exec(
                "INSERT INTO public.sent_email (office_id, patient_id, template_identifier, subject, status, provider, metadata) "
                "VALUES ($1::bigint, $2::bigint, 'invoice', $3, 'pending', 'letter', $4::jsonb) RETURNING id",
                {office, patient, subject, metadata.dump()}).text();
            // The recipient's name is enciphered in this row but written readable to the outbox
            // letter that follows.
            const std::string letter = m_pg.exec(
                "INSERT INTO public.letter_dispatch (office_id, patient_id, sent_email_id, invoice_id, letter_type, subject, recipient_name, "
                "pages, provider_mode) VALUES ($1::bigint, $2::bigint, $3::bigint, $4::bigint, 'invoice', $5, $6, 1, 'stand_in') RETURNING id",
                {office, patient, mail, std::to_string(invoice), subject, m_cipher.encrypt(name)}).text();
            m_pg.exec("INSERT INTO stand_in.outbox_letter (office_id, letter_dispatch_id, recipient, subject, attachment, produced_by) "
                      "VALUES ($1::bigint, $2::bigint, $3, $4, $5, 'send_invoice_email')",
                      {office, letter, name, subject, attachment});
            ++letters;
            continue;
        }
        if (email.empty()) {
            ++failed;
            failures.push_back("invoice " + std::to_string(invoice) + ": no_email");
            continue;
        }
        const bool messaging = r.text(0, 6) == "t";
        m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, status, sent_at, metadata) "
                  "VALUES ($1::bigint, $2::bigint, 'invoice', $3, $4, $5, CASE WHEN $5 = 'sent' THEN now() END, $6::jsonb)",
                  {office, patient, email, subject, messaging ? "sent" : "suppressed", metadata.dump()});
        // A suppressed mail leaves its sent_email row behind and is still counted under failed,
        // unlike in sendPrescriptionScanEmail, which reports it as suppressed.
        if (!messaging) {
            ++failed;
            failures.push_back("invoice " + std::to_string(invoice) + ": messaging_disabled");
            continue;
        }
        writeOutboxMail(c, email, subject, "", Json{{"invoice_id", invoice}, {"attachment", attachment}});
        ++sent;
    }
    // No invoice is created here, so "created" is always 0 and "reused" is the number of invoices
    // worked on. sent, failed and letters add up to it, as each pass raises exactly one of the
    // three.
    return Json{{"ok", true}, {"failed", failed}, {"sent", sent}, {"created", 0}, {"reused", (long long)invoices.size()},
                {"letters", letters}, {"failures", failures}};
}

Json FunctionsApi::sendPartialPaymentNotice(Context& c) {
    const long long id = idIn(c, "invoice_id", "invoice");
    const auto missing = intOf(c.body, "missing_cents");
    // Only its being a whole number is checked; the amount is passed on in the metadata and not
    // compared with the invoice.
    if (!missing) fail(400, "invalid_request");
    const PgResult r = m_pg.exec(
        "SELECT i.patient_id, coalesce(i.public_invoice_number, ''), coalesce(p.email, ''), o.messaging_enabled FROM public.invoice i "
        "JOIN public.patient p ON p.id = i.patient_id AND p.office_id = i.office_id JOIN public.office o ON o.id = i.office_id "
        "WHERE i.id = $1::bigint",
        {std::to_string(id)});
    // Unlike the mails that are skipped with ok, a notice without an address is refused with 422,
    // and no row is written.
    if (r.text(0, 2).empty()) fail(422, "no_recipient");
    const bool messaging = r.text(0, 3) == "t";
    const std::string subject = "Offener Restbetrag zu Rechnung " + r.text(0, 1);
    m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, status, sent_at, metadata) "
              "VALUES ($1::bigint, $2::bigint, 'invoice_wrong_amount', $3, $4, $5, CASE WHEN $5 = 'sent' THEN now() END, $6::jsonb)",
              {std::to_string(c.officeId), r.text(0, 0), r.text(0, 2), subject, messaging ? "sent" : "suppressed",
               Json{{"invoice_id", id}, {"missing_cents", *missing}}.dump()});
    // With messaging off the row above has the status "suppressed" and no outbox mail follows; the
    // answer is the same in both cases.
    if (messaging) writeOutboxMail(c, r.text(0, 2), subject, "", Json{{"invoice_id", id}, {"missing_cents", *missing}});
    return Json{{"ok", true}};
}

// Prepares a mail about planned future appointments that no earlier mail has named. It only adds a
// pending sent_email row, which sendPendingEmail can send later.
Json FunctionsApi::sendNewAppointmentsEmail(Context& c) {
    const long long patient = idIn(c, "patient_id", "patient");
    const PgResult p = m_pg.exec(
        "SELECT coalesce(p.email, ''), p.appointment_reminders_enabled, o.messaging_enabled FROM public.patient p "
        "JOIN public.office o ON o.id = p.office_id WHERE p.id = $1::bigint",
        {std::to_string(patient)});
    // The reasons are tested from the practice down to the patient, and the first that holds is
    // reported; a patient with neither address nor reminders gets "no_email".
    if (p.text(0, 2) != "t") return Json{{"ok", true}, {"skipped", "messaging_disabled"}};
    if (p.text(0, 0).empty()) return Json{{"ok", true}, {"skipped", "no_email"}};
    if (p.text(0, 1) != "t") return Json{{"ok", true}, {"skipped", "unsubscribed"}};
    // An appointment is left out once a new_appointments mail that is not deleted lists it: the
    // array [4, 9] contains 9, so 9 is not announced again. Calling twice in a row therefore gives
    // "no_new_appointments" the second time. Without a match coalesce gives an empty list instead
    // of NULL.
    const PgResult a = m_pg.exec(
        "SELECT coalesce(jsonb_agg(a.id ORDER BY a.start), '[]') FROM public.appointment a WHERE a.patient_id = $1::bigint "
        "AND a.office_id = $2::bigint AND NOT a.deleted AND a.status = 'planned' AND a.start > now() AND NOT EXISTS ("
        "  SELECT 1 FROM public.sent_email s WHERE s.office_id = a.office_id AND s.patient_id = a.patient_id AND NOT s.deleted "
        "  AND s.template_identifier = 'new_appointments' AND jsonb_typeof(s.metadata) = 'object' "
        "  AND s.metadata -> 'appointment_ids' @> to_jsonb(a.id))",
        {std::to_string(patient), std::to_string(c.officeId)});
    const Json ids = Json::parse(a.text());
    if (ids.empty()) return Json{{"ok", true}, {"skipped", "no_new_appointments"}};
    // appointment_ids is what the query above searches at the next call, so its name and its form
    // as an array of ids must stay the same.
    m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, status, metadata) "
              "VALUES ($1::bigint, $2::bigint, 'new_appointments', $3, 'Ihre neuen Termine', 'pending', $4::jsonb)",
              {std::to_string(c.officeId), std::to_string(patient), p.text(0, 0),
               Json{{"hold_kind", "new_appointments"}, {"appointment_ids", ids}}.dump()});
    // Such a mail waits for approval under "Nachrichten"; the answer says so.
    return Json{{"ok", true}, {"held", true}};
}

// Turns the practice's queued appointment changes into one pending mail per patient. Nothing is
// sent here.
Json FunctionsApi::sendAppointmentChangeEmails(Context& c) {
    const std::string office = std::to_string(c.officeId);
    // DELETE with RETURNING empties the queue and reads it in one step, so a change is handled by
    // one call only. Per patient, a cancellation outweighs a move: if appointment 5 was moved and
    // then cancelled, it is listed only as cancelled. DISTINCT makes two moves of one appointment
    // count once.
    const PgResult drained = m_pg.exec(
        "WITH d AS (DELETE FROM stand_in.appointment_change_queue WHERE office_id = $1::bigint RETURNING patient_id, appointment_id, kind) "
        "SELECT d.patient_id, "
        "  coalesce(jsonb_agg(DISTINCT d.appointment_id) FILTER (WHERE d.kind = 'rescheduled' AND NOT EXISTS ("
        "    SELECT 1 FROM d c WHERE c.appointment_id = d.appointment_id AND c.kind = 'cancelled')), '[]'), "
        "  coalesce(jsonb_agg(DISTINCT d.appointment_id) FILTER (WHERE d.kind = 'cancelled'), '[]'), "
        "  coalesce(p.email, ''), p.appointment_reminders_enabled AND NOT p.deleted, o.messaging_enabled "
        "FROM d JOIN public.patient p ON p.id = d.patient_id JOIN public.office o ON o.id = p.office_id "
        "GROUP BY d.patient_id, p.email, p.appointment_reminders_enabled, p.deleted, o.messaging_enabled ORDER BY d.patient_id",
        {office});
    int prepared = 0;
    for (int i = 0; i < drained.rows(); ++i) {
        // Patients without an address, without reminders, marked deleted, or in a practice with
        // messaging off are passed over. Their queue rows are already gone, so these changes are
        // not announced later.
        if (drained.text(i, 3).empty() || drained.text(i, 4) != "t" || drained.text(i, 5) != "t") continue;
        const Json rescheduled = Json::parse(drained.text(i, 1)), cancelled = Json::parse(drained.text(i, 2));
        // Built from counts alone, with empty groups left out: two moves and no cancellation add
        // only " Verschoben: 2.".
        std::string text = "Ihre Termine haben sich geändert.";
        if (!rescheduled.empty()) text += " Verschoben: " + std::to_string(rescheduled.size()) + ".";
        if (!cancelled.empty()) text += " Abgesagt: " + std::to_string(cancelled.size()) + ".";
        // The text goes into the metadata as body_text; the row's own body column is not set.
        m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, status, metadata) "
                  "VALUES ($1::bigint, $2::bigint, 'appointment_changes', $3, 'Änderung Ihrer Termine', 'pending', $4::jsonb)",
                  {office, drained.text(i, 0), drained.text(i, 3),
                   Json{{"hold_kind", "appointment_changes"}, {"rescheduled_appointment_ids", rescheduled},
                        {"cancelled_appointment_ids", cancelled}, {"body_text", text}}.dump()});
        ++prepared;
    }
    return Json{{"ok", true}, {"prepared", prepared}};
}

// --- invoices -----------------------------------------------------------------------------------------

Json FunctionsApi::markInvoicesPaid(Context& c) {
    // Marks issued invoices as paid by hand and notes the reason in each invoice's JSON notes. The
    // right is checked before the body is read.
    requireRight("backoffice_tabs");
    std::vector<long long> ids = intsOf(c.body, "invoice_ids");
    if (ids.empty()) fail(400, "invalid_request");
    // Repeats must go before the ownership check, because its count(*) sees a row once however
    // often its id was sent.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const PgResult own = m_pg.exec("SELECT count(*) FROM public.invoice WHERE id = ANY($1::bigint[]) AND office_id = $2::bigint",
                                   {idList(ids), std::to_string(c.officeId)});
    if (std::stoll(own.text()) != (long long)ids.size()) fail(403, "forbidden");
    const std::string reason = textOf(c.body, "payment_reason");
    const std::string markedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    // Drafts and invoices already paid are passed over without an error: of three ids with one
    // already paid, updated is 2. The lock holds the rows until their notes are written back, so
    // no change made in between is lost.
    const PgResult rows = m_pg.exec("SELECT id, notes FROM public.invoice WHERE id = ANY($1::bigint[]) AND status = 'issued' AND NOT deleted FOR UPDATE",
                                    {idList(ids)});
    int updated = 0;
    for (int i = 0; i < rows.rows(); ++i) {
        PgParam notes = rows.value(i, 1);
        // Missing notes start as an empty object. Cipher text that cannot be opened comes back
        // from decrypt unchanged and does not parse as JSON, so it takes the branch that leaves
        // notes alone.
        Json parsed = notes ? parseRequestJson(m_cipher.decrypt(*notes)) : Json::object();
        // Existing members are kept and only these two are set, so marking does not discard what
        // else the notes hold.
        if (parsed.is_object()) {
            parsed["manual_payment_reason"] = reason;
            parsed["manual_payment_marked_at"] = markedAt;
            notes = m_cipher.encrypt(parsed.dump());
        } else {
            // Enciphered or free notes stay as they are.
            std::fprintf(stderr, "mark_invoices_paid: notes of invoice %s left unchanged\n", rows.text(i, 0).c_str());
        }
        // Runs in both cases: notes that could not be extended do not keep the invoice from being
        // paid.
        m_pg.exec("UPDATE public.invoice SET status = 'paid', notes = $2 WHERE id = $1::bigint", {rows.text(i, 0), notes});
        ++updated;
    }
    return Json{{"ok", true}, {"updated", updated}};
}

// --- links ----------------------------------------------------------------------------------------------

Json FunctionsApi::createFormToken(Context& c) {
    // Issues a link token for a patient's form. Patient and, if named, prescription must belong to
    // the practice before a token is drawn.
    const long long patient = idIn(c, "patient_id", "patient");
    // A null prescription_id counts as absent and is stored as NULL; any other value has to pass
    // idIn.
    const bool withPrescription = c.body.contains("prescription_id") && !c.body["prescription_id"].is_null();
    const long long prescription = withPrescription ? idIn(c, "prescription_id", "prescription") : 0;
    const std::string purpose = textOf(c.body, "purpose");
    if (purpose.empty()) fail(400, "invalid_request");
    // 32 random bytes give 64 hex digits, which need no escaping in the link below.
    const std::string token = randomHex(32);
    // The lifetime of seven days is stored with the token as expires_at, on the database's clock.
    m_pg.exec("INSERT INTO stand_in.form_token (token, office_id, patient_id, prescription_id, purpose, appointment_type, expires_at) "
              "VALUES ($1, $2::bigint, $3::bigint, $4::bigint, $5, $6, now() + interval '7 days')",
              {token, std::to_string(c.officeId), std::to_string(patient), withPrescription ? PgParam(std::to_string(prescription)) : PgParam(),
               purpose, textOf(c.body, "appointment_type").empty() ? PgParam() : PgParam(textOf(c.body, "appointment_type"))});
    return Json{{"ok", true}, {"url", m_baseUrl + "/form?token=" + token}};
}

// --- sender domain and bank -------------------------------------------------------------------------------

namespace {
// Stricter than the check in run, which lets a missing office_id pass: functions that change
// practice-wide settings or fetch its bank data must have it named.
void requireOwnOffice(const FunctionsApi::Context& c) {
    const auto office = intOf(c.body, "office_id");
    if (!office) fail(400, "invalid_request");
    if (*office != c.officeId) fail(403, "forbidden");
}
}  // namespace

// Claims a sender domain for the practice and returns DNS records to enter. The domain is stored
// as 'pending', so connecting again also resets an earlier status.
Json FunctionsApi::connectEmailDomain(Context& c) {
    requireOwnOffice(c);
    requireRight("office_settings");
    const std::string domain = textOf(c.body, "domain");
    // The look-ahead limits the whole name to 4 to 253 characters, and a label is 1 to 63 long
    // without a hyphen at either end. The last label starts with a letter, so a plain IPv4 address
    // is refused. Capitals are refused rather than converted.
    static const QRegularExpression host(uR"(^(?=.{4,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]([a-z0-9-]{0,61}[a-z0-9])?$)"_qs);
    if (!host.match(QString::fromStdString(domain)).hasMatch()) fail(400, "invalid_domain");
    // Only the stored side needs lower(), as the pattern above has let just lower-case names
    // through.
    const PgResult other = m_pg.exec("SELECT 1 FROM public.office WHERE lower(email_domain) = $1 AND id <> $2::bigint",
                                     {domain, std::to_string(c.officeId)});
    if (other.rows() > 0) fail(409, "domain_claimed_by_other_office");
    m_pg.exec("UPDATE public.office SET email_domain = $2, email_domain_status = 'pending' WHERE id = $1::bigint",
              {std::to_string(c.officeId), domain});
    // The records are put together from the domain alone. The random part of the first differs at
    // each call and is not stored, so a later call does not repeat it.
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

// Reports the stored status and contacts nobody. A status other than 'pending' can come from a
// scripted answer, which run writes to the practice.
Json FunctionsApi::verifyEmailDomain(Context& c) {
    requireOwnOffice(c);
    requireRight("office_settings");
    const PgResult r = m_pg.exec("SELECT email_domain_status FROM public.office WHERE id = $1::bigint", {std::to_string(c.officeId)});
    // No status, as after disconnecting, is answered as JSON null and not as an empty text.
    return Json{{"status", r.isNull(0, 0) ? Json(nullptr) : Json(r.text())}};
}

Json FunctionsApi::disconnectBankAccount(Context& c) {
    requireOwnOffice(c);
    requireRight("office_settings");
    m_pg.exec("UPDATE public.office SET bank_connection_status = NULL, bank_connection_started_at = NULL WHERE id = $1::bigint",
              {std::to_string(c.officeId)});
    return Json{{"ok", true}};
}

// --- accounts and devices ---------------------------------------------------------------------------------

void FunctionsApi::endSessionsOf(const std::string& userId) {
    // Refresh tokens are revoked before the sessions are deleted; revokeDeviceSession keeps the
    // same order for a single session. Tokens already revoked are left alone and keep their
    // updated_at.
    m_pg.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE user_id = $1::uuid AND NOT revoked", {userId});
    m_pg.exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid", {userId});
}

// Signs one device of the practice out. The request is noted on the device, and the session linked
// to it, if there is one, is ended on the server.
Json FunctionsApi::revokeDeviceSession(Context& c) {
    requireAdmin(c);
    const long long id = idIn(c, "device_id", "office_device");
    const PgResult r = m_pg.exec("UPDATE public.office_device SET sign_out_requested_at = now() WHERE id = $1::bigint RETURNING session_id",
                                 {std::to_string(id)});
    bool revoked = false;
    // A device without a session is no error: the sign-out request stays recorded and
    // sessions_revoked is false.
    if (!r.isNull(0, 0)) {
        m_pg.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE session_id = $1::uuid AND NOT revoked", {r.text()});
        m_pg.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {r.text()});
        revoked = true;
    }
    return Json{{"ok", true}, {"sessions_revoked", revoked}};
}

// Removes a colleague from the practice but keeps the sign-in account, which only loses its
// sessions and its practice.
Json FunctionsApi::deleteOfficeUser(Context& c) {
    requireAdmin(c);
    const long long id = idIn(c, "user_id", "user_profile");
    // Compared by profile id, as the body names a profile and not an account. Admins leave through
    // deleteOwnAccount, which also looks at whether anyone remains.
    if (id == c.profileId) fail(400, "self_delete_forbidden");
    // The uuid is fetched by the DELETE itself, because the row that links profile and account is
    // gone afterwards.
    const PgResult r = m_pg.exec("DELETE FROM public.user_profile WHERE id = $1::bigint RETURNING uuid", {std::to_string(id)});
    const std::string uuid = r.text();
    const PgResult account = m_pg.exec("SELECT 1 FROM auth.users WHERE id = $1::uuid", {uuid});
    // A profile may have no account behind it; deleting the profile is then all there is to do.
    if (account.rows() == 1) {
        endSessionsOf(uuid);
        // The minus operator removes the office_id key from the account's metadata and leaves the
        // other keys as they are.
        m_pg.exec("UPDATE auth.users SET raw_app_meta_data = raw_app_meta_data - 'office_id', updated_at = now() WHERE id = $1::uuid", {uuid});
    }
    return Json{{"success", true}};
}

// Invites an address into the practice, or renews an open invitation. Checks run from the caller's
// rights over the input to existing memberships, and a mail is written in either case.
Json FunctionsApi::inviteUserToOffice(Context& c) {
    requireAdmin(c);
    requireOwnOffice(c);
    std::string email = textOf(c.body, "email");
    // Lower-cased here because the queries below compare the value with lower(email).
    for (char& ch : email) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    static const QRegularExpression valid(uR"(^[^@\s]+@[^@\s]+\.[^@\s.]+$)"_qs);
    // An address is at most 254 characters long (RFC 5321).
    if (email.size() > 254 || !valid.match(QString::fromStdString(email)).hasMatch()) fail(400, "invalid_email");
    const std::string role = textOf(c.body, "role");
    if (role != "admin" && role != "therapist" && role != "receptionist") fail(400, "invalid_role");
    const std::string office = std::to_string(c.officeId);
    // The practice's own profile sorts first, so someone known both here and elsewhere is reported
    // as "already_member". "email_in_use" is left for an address found only in another practice.
    const PgResult member = m_pg.exec("SELECT office_id = $2::bigint FROM public.user_profile WHERE lower(email) = $1 AND office_id IS NOT NULL "
                                      "ORDER BY office_id = $2::bigint DESC LIMIT 1",
                                      {email, office});
    if (member.rows() == 1) fail(409, member.text() == "t" ? "already_member" : "email_in_use");
    // An invitation not yet accepted is updated with the new names and role, so asking again keeps
    // the same invitation_id and adds no second row.
    const PgResult open = m_pg.exec("SELECT id FROM public.office_invitation WHERE office_id = $1::bigint AND lower(email) = $2 AND accepted_at IS NULL",
                                    {office, email});
    // Empty or missing names are stored as NULL, which on a renewed invitation also clears a name
    // given earlier.
    const PgParam first = textOf(c.body, "first_name").empty() ? PgParam() : PgParam(textOf(c.body, "first_name"));
    const PgParam last = textOf(c.body, "last_name").empty() ? PgParam() : PgParam(textOf(c.body, "last_name"));
    std::string invitation;
    if (open.rows() == 1) {
        invitation = open.text();
        m_pg.exec("UPDATE public.office_invitation SET first_name = $2, last_name = $3, role = $4 WHERE id = $1::bigint",
                  {invitation, first, last, role});
    } else {
        invitation = m_pg.exec("INSERT INTO public.office_invitation (office_id, email, first_name, last_name, role, invited_by) "
                               "VALUES ($1::bigint, $2, $3, $4, $5, $6::uuid) RETURNING id",
                               {office, email, first, last, role, c.userId})
                         .text();
    }
    // The invited person signs in with an e-mail link or code from the app; the invitation is taken
    // up at that sign-in.
    const std::string link = m_settings.redirectUrls.empty() ? m_baseUrl : m_settings.redirectUrls.front();
    // Inserted directly instead of through writeOutboxMail, since this mail has the kind 'invite'
    // and a links column and its texts are already in the clear.
    m_pg.exec("INSERT INTO stand_in.outbox_mail (kind, recipient, subject, body, links, related, produced_by) "
              "VALUES ('invite', $1, 'Einladung in die Praxis', $2, $3::jsonb, $4::jsonb, 'invite_user_to_office')",
              {email, "Sie wurden in eine Praxis eingeladen. Melden Sie sich mit dieser E-Mail-Adresse an: " + link,
               Json::array({link}).dump(), Json{{"office_id", c.officeId}, {"invitation_id", std::stoll(invitation)}}.dump()});
    return Json{{"ok", true}, {"invitation_id", std::stoll(invitation)}};
}

Json FunctionsApi::deleteOwnAccount(Context& c) {
    const std::string office = std::to_string(c.officeId);
    // The profile goes first, so the count further down no longer includes the caller: 0 there
    // means nobody is left.
    m_pg.exec("DELETE FROM public.user_profile WHERE id = $1::bigint", {std::to_string(c.profileId)});
    endSessionsOf(c.userId);
    m_pg.exec("DELETE FROM auth.users WHERE id = $1::uuid", {c.userId});
    // Practice data are never deleted here; the last account only asks for it.
    const PgResult others = m_pg.exec("SELECT count(*) FROM public.user_profile WHERE office_id = $1::bigint AND email <> ''", {office});
    // Profiles with an empty or NULL address are not counted, so a practice with only such
    // profiles left counts as empty.
    const bool last = others.text() == "0";
    // Only a request row is written, naming who asked; the practice itself is not touched.
    if (last) m_pg.exec("INSERT INTO stand_in.office_deletion_request (office_id, requested_by) VALUES ($1::bigint, $2::uuid)", {office, c.userId});
    return Json{{"ok", true}, {"office_deletion_requested", last}};
}

// Keeps an enciphered copy of an unlock PIN and lets an admin read it back. The action "store"
// replaces the copy; "reveal" is limited per hour and leaves an audit line.
Json FunctionsApi::unlockPin(Context& c) {
    const std::string action = textOf(c.body, "action"), kind = textOf(c.body, "kind");
    if (kind != "user" && kind != "therapist") fail(400, "invalid_request");
    // kind picks the table the id is looked up in, so it must be one of the two known words before
    // this point.
    const long long id = idIn(c, "id", kind == "user" ? "user_profile" : "therapist");
    // Derived from the JWT secret and a fixed label, and turned into hex because pgp_sym_encrypt
    // takes the key as text. Storing and revealing must derive the same key, so a changed secret
    // or label leaves the stored copies unreadable.
    const std::string key = sha256Hex(hmacSha256(m_settings.jwtSecret, "unlock-pin-copies"));
    if (action == "store") {
        const std::string pin = textOf(c.body, "pin");
        // Four or six digits: "1234" and "123456" pass, "12345" does not.
        static const QRegularExpression format(u"^([0-9]{4}|[0-9]{6})$"_qs);
        if (!format.match(QString::fromStdString(pin)).hasMatch()) fail(400, "invalid_pin");
        // There is one copy per kind and record, so storing again overwrites the earlier PIN.
        m_pg.exec("INSERT INTO stand_in.unlock_pin_copy (kind, record_id, office_id, cipher) "
                  "VALUES ($1, $2::bigint, $3::bigint, extensions.pgp_sym_encrypt($4, $5)) "
                  "ON CONFLICT (kind, record_id) DO UPDATE SET cipher = EXCLUDED.cipher, office_id = EXCLUDED.office_id, updated_at = now()",
                  {kind, std::to_string(id), std::to_string(c.officeId), pin, key});
        return Json{{"ok", true}};
    }
    if (action != "reveal") fail(400, "invalid_request");
    // Asked for only after the "store" branch has returned; it guards the reveal alone.
    requireAdmin(c);
    // Each admin reads at most ten PINs an hour; the audit log's reveal lines are the count. Counting and
    // recording are one step: the admin's reveals take turns under a lock held to the end of the
    // transaction, so a concurrent reveal counts the ones recorded before it.
    m_pg.exec("SELECT pg_advisory_xact_lock(hashtextextended('unlock-pin-reveal:' || $1, 0))", {c.userId});
    // Counts by user over all practices and kinds, within a sliding hour on the database's clock.
    const PgResult recent = m_pg.exec("SELECT count(*) FROM public.audit_log WHERE operation = 'reveal' AND user_id = $1::uuid "
                                      "AND created_at > now() - interval '1 hour'",
                                      {c.userId});
    // With nine reveals in the past hour a tenth still goes through; with ten recorded, the next
    // is refused until the oldest is more than an hour old.
    if (std::stoll(recent.text()) >= 10) fail(429, "too_many_reveals");
    const PgResult r = m_pg.exec("SELECT extensions.pgp_sym_decrypt(cipher, $3) FROM stand_in.unlock_pin_copy "
                                 "WHERE kind = $1 AND record_id = $2::bigint AND office_id = $4::bigint",
                                 {kind, std::to_string(id), key, std::to_string(c.officeId)});
    if (r.rows() != 1) fail(404, "not_found");
    // Written only after a copy was found, so a 404 does not use up one of the ten. The rows
    // counted above are these, so operation and user_id must keep matching that query.
    m_pg.exec("INSERT INTO public.audit_log (office_id, table_name, record_id, operation, user_id, actor_role) "
              "VALUES ($1::bigint, $2, $3::bigint, 'reveal', $4::uuid, $5)",
              {std::to_string(c.officeId), kind == "user" ? "user_profile" : "therapist", std::to_string(id), c.userId, c.role});
    return Json{{"pin", r.text()}};
}

// Reads a stored bank payload, books each entry as a transaction and links it to an open invoice
// where the purpose names one. Success and failure both update the practice's bank_sync_state.
Json FunctionsApi::fetchBankTransactions(Context& c) {
    requireOwnOffice(c);
    requireRight("backoffice_tabs");
    const std::string office = std::to_string(c.officeId);
    // Test practices read the newest dummy payload while their bank account is not connected; there is no
    // bank provider.
    const PgResult payload = m_pg.exec(
        "SELECT d.payload FROM public.bank_api_dummy_response d JOIN public.office o ON o.id = d.office_id "
        "WHERE d.office_id = $1::bigint AND o.is_test_practice AND o.bank_connection_status IS DISTINCT FROM 'connected' "
        "ORDER BY d.created_at DESC, d.id DESC LIMIT 1",
        {office});
    if (payload.rows() != 1) {
        // The reason is kept per practice, and a repeated failure overwrites the row.
        // last_fetched_at is not touched, so it still tells when the last successful fetch was.
        m_pg.exec("INSERT INTO public.bank_sync_state (office_id, last_error) VALUES ($1::bigint, 'bank_api_not_configured') "
                  "ON CONFLICT (office_id) DO UPDATE SET last_error = EXCLUDED.last_error, updated_at = now()",
                  {office});
        // Returned with "__status" instead of calling fail, so that the transaction lambda ends
        // normally after last_error has been written.
        return Json{{"__status", 503}, {"error", "bank_api_not_configured"}};
    }
    Json items = Json::parse(payload.text());
    if (items.is_object()) {
        // The entries may be the payload itself or sit under one of these names; the first name
        // that holds an array wins.
        for (const char* key : {"transactions", "umsaetze", "buchungen", "data"})
            if (items.contains(key) && items[key].is_array()) {
                items = items[key];
                break;
            }
    }
    // A payload without a list counts as an empty one: the fetch succeeds with a total of 0.
    if (!items.is_array()) items = Json::array();
    // Numbers and other values are turned into their JSON text, so an amount of 12.5 becomes
    // "12.5" and can be cast to numeric. Missing and null members give an empty text.
    const auto text = [](const Json& o, const char* key) {
        if (!o.contains(key) || o[key].is_null()) return std::string();
        return o[key].is_string() ? o[key].get<std::string>() : o[key].dump();
    };
    int inserted = 0, skipped = 0;
    for (const Json& e : items) {
        if (!e.is_object()) {
            ++skipped;
            continue;
        }
        const std::string external = text(e, "id");
        std::string hash = text(e, "hash");
        // An entry without a hash is recognised by its id instead, so that fetching it again does
        // not book it twice.
        if (hash.empty()) hash = external;
        const std::string amount = text(e, "betrag").empty() ? "0" : text(e, "betrag");
        const std::string purpose = text(e, "verwendungszweck");
        // The purpose is searched for the numbers of open invoices and the longest wins: "R-12"
        // contains both "R-1" and "R-12", and the latter is taken. The amount then decides the
        // status, 12.50 matching 1250 cents and any other sum giving 'amount_mismatch'. The LEFT
        // JOIN keeps a row without a match, and missing dates become today. The invoice itself is
        // not marked as paid.
        const PgResult r = m_pg.exec(
            "WITH m AS (SELECT i.id, i.public_invoice_number, i.total_cents FROM public.invoice i WHERE i.office_id = $1::bigint "
            "  AND i.status = 'issued' AND NOT i.deleted AND i.public_invoice_number IS NOT NULL AND i.public_invoice_number <> '' "
            "  AND strpos($4, i.public_invoice_number) > 0 ORDER BY length(i.public_invoice_number) DESC, i.id LIMIT 1) "
            "INSERT INTO public.bank_transaction (office_id, external_id, amount, currency, purpose, booking_text, booking_date, value_date, "
            "  hash, counterparty_name, counterparty_iban, invoice_id, matched_invoice_id, matched_public_invoice_number, matching_status) "
            "SELECT $1::bigint, $2, $3::numeric, coalesce(nullif($5, ''), 'EUR'), $4, $6, "
            "  coalesce(left(nullif($7, ''), 10)::date, app.local_now()::date), coalesce(left(nullif($8, ''), 10)::date, app.local_now()::date), "
            "  $9, nullif($10, ''), nullif($11, ''), m.id, m.id, m.public_invoice_number, "
            "  CASE WHEN m.id IS NULL THEN 'unmatched' WHEN round($3::numeric * 100) = m.total_cents THEN 'matched' ELSE 'amount_mismatch' END "
            "FROM (SELECT 1) one LEFT JOIN m ON true "
            "ON CONFLICT (office_id, hash) WHERE hash <> '' DO NOTHING RETURNING id",
            {office, external, amount, purpose, text(e, "waehrung"), text(e, "buchungstext"), text(e, "buchungsdatum"),
             text(e, "wertstellungsdatum"), hash, text(e, "gegenkontoInhaber"), text(e, "gegenkontoIban")});
        // ON CONFLICT DO NOTHING returns no row for an entry already booked, which is then counted
        // as skipped.
        if (r.rows() == 1) ++inserted;
        else ++skipped;
    }
    // A successful fetch clears the error left by an earlier one, even if it brought no new
    // entries.
    m_pg.exec("INSERT INTO public.bank_sync_state (office_id, last_fetched_at, last_error) VALUES ($1::bigint, now(), NULL) "
              "ON CONFLICT (office_id) DO UPDATE SET last_fetched_at = now(), last_error = NULL, updated_at = now()",
              {office});
    return Json{{"results", Json::array({Json{{"inserted", inserted}, {"skipped", skipped}, {"total", (long long)items.size()}}})}};
}

// --- selection mails -----------------------------------------------------------------------------------------

namespace {
// Looks at each input character once, so the "&" of an entity it has just written is not escaped
// again: "<b" becomes "&lt;b".
std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += ch;
        }
    }
    return out;
}
// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again and the loop ends. from must not be empty.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}
}  // namespace

// Sends one text to a selection of patients, filling in each one's name. Checks on the list, the
// rights and the rate refuse the whole call; after them each patient is counted as sent, skipped
// or failed.
Json FunctionsApi::sendSelectionEmail(Context& c) {
    std::vector<long long> ids = intsOf(c.body, "patient_ids");
    // Repeats are removed first, so the limit, the ownership count and the single-recipient rules
    // below all work on distinct patients.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty()) fail(400, "invalid_request");
    const long long limit = 500;
    // The limit goes out with the error, so the caller can show it or split the selection. Exactly
    // 500 patients are accepted.
    if ((long long)ids.size() > limit) throw Failure{400, Json{{"error", "too_many_recipients"}, {"limit", limit}}};
    // A mail to one patient needs no special right, but a selection of two or more does.
    if (ids.size() > 1) requireRight("messages_tab");
    const std::string office = std::to_string(c.officeId);
    const PgResult own = m_pg.exec("SELECT count(*) FROM public.patient WHERE id = ANY($1::bigint[]) AND office_id = $2::bigint",
                                   {idList(ids), office});
    if (std::stoll(own.text()) != (long long)ids.size()) fail(403, "forbidden");
    // Counts the practice's successful calls from the log that handle writes, whoever made them.
    // After five within ten minutes the next is refused; refused calls have another status and do
    // not count.
    const PgResult recent = m_pg.exec("SELECT count(*) FROM stand_in.function_call_log WHERE name = 'send_selection_email' "
                                      "AND office_id = $1::bigint AND status = 200 AND created_at > now() - interval '10 minutes'",
                                      {office});
    if (std::stoll(recent.text()) >= 5) fail(429, "rate_limited");
    const PgResult messaging = m_pg.exec("SELECT messaging_enabled FROM public.office WHERE id = $1::bigint", {office});
    const bool html = c.body.value("is_html", false);
    // The unsubscribe override holds for a single recipient only.
    const bool ignoreUnsubscribe = c.body.value("ignore_unsubscribe", false) && ids.size() == 1;
    if (ignoreUnsubscribe) std::fprintf(stderr, "send_selection_email: unsubscribe override for patient %lld\n", ids.front());
    const std::string subject = textOf(c.body, "subject"), body = textOf(c.body, "body");
    int sent = 0, skipped = 0, failed = 0, unsubscribed = 0, postal = 0;
    const PgResult patients = m_pg.exec(
        "SELECT id, coalesce(email, ''), newsletter_enabled, postal_dispatch, first_name, last_name FROM public.patient "
        "WHERE id = ANY($1::bigint[]) AND NOT deleted ORDER BY id",
        {idList(ids)});
    // Deleted patients passed the ownership check above but are missing from this result: five ids
    // with one deleted start with skipped at 1.
    skipped += int(ids.size()) - patients.rows();
    for (int i = 0; i < patients.rows(); ++i) {
        const std::string id = patients.text(i, 0), email = patients.text(i, 1);
        // The order decides which counter a patient falls under: letter patients first, then those
        // without the newsletter, then those without an address. The first two are counted in
        // their own total and in skipped as well.
        if (patients.text(i, 3) == "t") {
            ++postal, ++skipped;
            continue;
        }
        if (patients.text(i, 2) != "t" && !ignoreUnsubscribe) {
            ++unsubscribed, ++skipped;
            continue;
        }
        // Counted as failed, not skipped, since the patient was meant to receive the mail.
        if (email.empty()) {
            ++failed;
            continue;
        }
        // In an HTML mail the names are escaped, so a "<" in a name stays text; the body given by
        // the caller is inserted as it is.
        const auto value = [&](const std::string& v) { return html ? htmlEscape(v) : v; };
        std::string text = body;
        // Names are deciphered when the stand-in holds the key, otherwise filled in as stored.
        const std::string first = m_cipher.decrypt(patients.text(i, 4)), last = m_cipher.decrypt(patients.text(i, 5));
        text = replaceAll(text, "{{patient_vorname}}", value(first));
        text = replaceAll(text, "{{patient_nachname}}", value(last));
        text = replaceAll(text, "{{patient_vollname}}", value(first + " " + last));
        const bool on = messaging.text() == "t";
        // The finished text with the names filled in is stored enciphered, while the outbox call
        // further down takes it in the clear.
        m_pg.exec("INSERT INTO public.sent_email (office_id, patient_id, template_identifier, recipient_email, subject, body, status, sent_at, metadata) "
                  "VALUES ($1::bigint, $2::bigint, 'selection', $3, $4, $5, $6, CASE WHEN $6 = 'sent' THEN now() END, $7::jsonb)",
                  {office, id, email, subject, m_cipher.encrypt(text), on ? "sent" : "suppressed",
                   Json{{"selection_context", c.body.contains("selection_context") ? c.body["selection_context"] : Json(nullptr)}}.dump()});
        // With messaging off each patient still gets a row with the status "suppressed", and is
        // counted as skipped.
        if (!on) {
            ++skipped;
            continue;
        }
        writeOutboxMail(c, email, subject, text, Json{{"patient_id", std::stoll(id)}});
        ++sent;
    }
    return Json{{"ok", true}, {"sent", sent}, {"skipped", skipped}, {"failed", failed}, {"skipped_unsubscribed", unsubscribed},
                {"skipped_postal", postal}};
}

// --- calendar feed ----------------------------------------------------------------------------------------

Response FunctionsApi::calendarFeed(const Request& request) {
    const std::string token = request.queryValue("token");
    // Missing, overlong and unknown tokens share this answer, so it does not tell them apart.
    Response notFound = Response::json(404, Json{{"error", "not_found"}});
    if (request.method != "GET") return methodNotAllowed("GET, HEAD");
    if (token.empty() || token.size() > 256) return notFound;
    // The rate table is keyed by the token's digest, so it holds keys of one fixed length and not
    // the tokens themselves. The limit applies before the database is asked.
    const std::string key = sha256Hex(token);
    const long long minute = nowSeconds() / 60;
    {
        // The lock covers only the counting and is released before the transaction, so feeds do
        // not wait for each other's queries.
        std::lock_guard lock(m_feedRateMutex);
        auto& [at, calls] = m_feedRate[key];
        // Calls are counted per clock minute, and a new key or a new minute starts at 0. The 30th
        // call in a minute is answered, the 31st gets 429.
        if (at != minute) at = minute, calls = 0;
        if (++calls > 30) return Response::json(429, Json{{"error", "rate_limited"}});
        // Keeps the table from growing without end by dropping all counts at once. It must come
        // last, because at and calls refer to an entry in the map.
        if (m_feedRate.size() > 10000) m_feedRate.clear();
    }

    return m_pg.transaction([&]() -> Response {
        m_pg.exec("SET LOCAL ROLE service_role");
        // Compared by digest, then once more in constant time.
        const PgResult t = m_pg.exec(
            "SELECT id, office_id, calendar_feed_token FROM public.therapist WHERE calendar_feed_token IS NOT NULL "
            "AND calendar_feed_token <> '' AND NOT deleted AND sha256(convert_to(calendar_feed_token, 'UTF8')) = sha256(convert_to($1, 'UTF8'))",
            {token});
        if (t.rows() != 1 || !constantTimeEquals(t.text(0, 2), token)) return notFound;
        // Casting through to_json gives ISO 8601 times, and #>>'{}' removes the JSON quotes, which
        // is the form icalTime parses. The feed reaches from 30 days back to 180 days ahead. The
        // LEFT JOIN keeps appointments without a patient, with empty names.
        const PgResult a = m_pg.exec(
            "SELECT a.id, to_json(a.start)#>>'{}', to_json(a.\"end\")#>>'{}', to_json(a.created_at)#>>'{}', "
            "coalesce((SELECT string_agg(coalesce(nullif(tr.short_name, ''), tr.name), ', ' ORDER BY tr.id) FROM public.appointment_treatment at "
            "  JOIN public.treatment tr ON tr.id = at.treatment_id AND tr.office_id = at.office_id WHERE at.appointment_id = a.id), ''), "
            "coalesce(p.first_name, ''), coalesce(p.last_name, '') "
            "FROM public.appointment a LEFT JOIN public.patient p ON p.id = a.patient_id AND p.office_id = a.office_id WHERE a.therapist_id = $1::bigint AND a.office_id = $2::bigint AND NOT a.deleted "
            "AND a.status NOT LIKE 'canceled%' AND a.start >= now() - interval '30 days' AND a.start <= now() + interval '180 days' "
            "ORDER BY a.start, a.id",
            {t.text(0, 0), t.text(0, 1)});
        // Taken once, so every event of one feed carries the same DTSTAMP.
        const std::string stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_qs).toStdString();
        std::string ics = icalLine("BEGIN:VCALENDAR") + icalLine("VERSION:2.0") + icalLine("PRODID:-//HalVex//Termine//DE") +
                          icalLine("CALSCALE:GREGORIAN") + icalLine("METHOD:PUBLISH") + icalLine("X-WR-CALNAME:HalVex-Termine");
        for (int i = 0; i < a.rows(); ++i) {
            const std::string treatments = a.text(i, 4);
            // The patient's initials need the field cipher; without its key the appointment is named only.
            std::string summary = "Termin";
            if (m_cipher.enabled()) {
                std::string initials;
                // First name, then last name. A part that is empty or shows no character is left
                // out, so the summary may carry one initial or none.
                for (int col : {5, 6}) {
                    const QString name = QString::fromStdString(m_cipher.decrypt(a.text(i, col))).trimmed();
                    // decrypt gives a text it cannot open back unchanged, still with its prefix.
                    // Without this test the patient would get the initial "E." from "enc1:".
                    if (name.isEmpty() || name.startsWith(u"enc1:")) continue;
                    const std::string initial = initialOf(name);
                    if (!initial.empty()) initials += (initials.empty() ? "" : " ") + initial + ".";
                }
                // The dash is added only when treatments follow. With initials A and B and the
                // treatment "KG" the summary reads "Termin A. B. – KG", without treatments "Termin
                // A. B.".
                if (!initials.empty()) summary += " " + initials + (treatments.empty() ? "" : " –");
            }
            if (!treatments.empty()) summary += " " + treatments;
            // The UID comes from the appointment id and stays the same between fetches, so a
            // calendar program can update an event instead of adding it again. Only the summary
            // holds free text and needs icalText; each line is folded separately.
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
