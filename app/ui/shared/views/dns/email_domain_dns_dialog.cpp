/*
 * Opens each dialog on the given host and completes when it closes; only the token dialog's result
 * is handed on.
 */
#include "ui/shared/views/dns/email_domain_dns_dialog.h"

namespace halvex {

QCoro::Task<void> showEmailDomainDnsDialog(QVariantList records, DialogHost& host) {
    co_await host.show(u"dns/EmailDomainDnsDialog"_qs, {{u"records"_qs, records}});
}

QCoro::Task<std::optional<QString>> showCloudflareTokenDialog(DialogHost& host) {
    const DialogResult result = co_await host.show(u"dns/CloudflareTokenDialog"_qs, {});
    if (!result) co_return std::nullopt;
    // Blank input comes back as an empty string, not as none.
    co_return result->toString().trimmed();
}

}  // namespace halvex
