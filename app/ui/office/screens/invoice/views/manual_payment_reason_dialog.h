#pragma once

#include "ui/shared/views/dialog_host.h"

#include <QString>

#include <optional>

namespace halvex {

// Asks why an invoice is marked paid by hand ("Zahlungsgrund" over the current page): the reason,
// trimmed and not empty, or none when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<QString>> showManualPaymentReasonDialog(DialogHost& host = DialogHost::shared());

}  // namespace halvex
