#pragma once

#include "field_cipher.h"
#include "http_types.h"
#include "pg.h"
#include "rest_api.h"
#include "settings.h"

#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>

namespace halvex::backend {

// /functions/v1/<name>: the server functions. Each call runs in one transaction as the service role
// with the caller's claims, so the caller's practice and rights come from the token. Every id in a
// body is checked against that practice. A row of stand_in.function_script answers in place of the
// function; outside providers answer "not configured"; mails and letters go to the outbox tables.
class FunctionsApi {
public:
    FunctionsApi(Pg& pg, const Settings& settings, std::string baseUrl);

    // POST <name>: runs the function; any other method runs none (405, Allow: POST).
    Response handle(const Request& request, const Caller& caller, const std::string& name);
    // GET calendar_feed[/<file>.ics]?token=…: the therapist's appointments as an iCalendar file (a HEAD
    // reaches it as its GET).
    Response calendarFeed(const Request& request);

    struct Context {
        std::string userId;
        long long profileId = 0;
        long long officeId = 0;
        std::string role;
        Json body;
        // A scripted refusal, answered after the transaction so that its use is kept.
        std::optional<std::pair<int, Json>> scriptedRefusal;
    };
    // A function's refusal: status and body.
    struct Failure {
        int status;
        Json body;
    };

private:
    using Function = std::function<Json(FunctionsApi&, Context&)>;
    Json run(const std::string& name, Context& c);

    bool hasRight(const std::string& key);
    void requireRight(const std::string& key);
    void requireAdmin(const Context& c);
    long long idIn(const Context& c, const char* key, const char* table, bool required = true);

    Json sendPrescriptionScanEmail(Context& c);
    Json sendPendingEmail(Context& c);
    Json retryFailedEmail(Context& c);
    Json sendInvoiceEmail(Context& c);
    Json sendPartialPaymentNotice(Context& c);
    Json markInvoicesPaid(Context& c);
    Json sendNewAppointmentsEmail(Context& c);
    Json createFormToken(Context& c);
    Json connectEmailDomain(Context& c);
    Json disconnectEmailDomain(Context& c);
    Json verifyEmailDomain(Context& c);
    Json disconnectBankAccount(Context& c);
    Json revokeDeviceSession(Context& c);
    Json deleteOfficeUser(Context& c);
    Json inviteUserToOffice(Context& c);
    Json sendSelectionEmail(Context& c);
    void endSessionsOf(const std::string& userId);
    Json deleteOwnAccount(Context& c);
    Json unlockPin(Context& c);
    Json fetchBankTransactions(Context& c);
    Json sendAppointmentChangeEmails(Context& c);

    long long writeOutboxMail(const Context& c, const std::string& recipient, const std::string& subject, const std::string& body,
                              const Json& related);

    Pg& m_pg;
    const Settings& m_settings;
    FieldCipher m_cipher;
    std::string m_baseUrl;
    std::map<std::string, Function> m_functions;
    std::map<std::string, std::pair<int, std::string>> m_notConfigured;
    std::mutex m_feedRateMutex;
    std::map<std::string, std::pair<long long, int>> m_feedRate;  // token hash → (minute, calls)
};

}  // namespace halvex::backend
