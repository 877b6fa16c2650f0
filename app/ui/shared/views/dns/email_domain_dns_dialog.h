#pragma once

#include "ui/shared/views/dialog_host.h"

#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

// The sender domain's dialogs: the DNS records to enter (each a map of text with "type", "name",
// "value" and "priority"), completing when it closes; and the Cloudflare API token, trimmed, none when
// cancelled.
QCoro::Task<void> showEmailDomainDnsDialog(QVariantList records, DialogHost& host = DialogHost::shared());
QCoro::Task<std::optional<QString>> showCloudflareTokenDialog(DialogHost& host = DialogHost::shared());

}  // namespace halvex
