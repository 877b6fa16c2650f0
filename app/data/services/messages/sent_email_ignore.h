#pragma once

#include "data/entities/db/sent_email.h"

#include <qcoro/qcorotask.h>

namespace halvex {

class UniversalEntityService;

// Marks a mail as settled: the metadata key "ignored" is set on the stored row without dropping keys
// written meanwhile (the backend merges it into plain metadata; enciphered metadata is read, merged and
// written back only while it is unchanged, read again otherwise). The returned row replaces the local
// copy. True when the row changed; never throws.
QCoro::Task<bool> markSentEmailIgnored(UniversalEntityService& entities, SentEmail mail);

}  // namespace halvex
