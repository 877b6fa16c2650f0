#pragma once

#include "data/entities/db/base_entity.h"
#include "data/entities/db/email_template.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

class BackendClient;
class OfficeService;
class UniversalEntityService;

// The built-in templates, in list order, that none of the practice's rows has by identifier or by title.
// `rows` holds the practice's rows with "identifier" and "title" (deleted ones included, so a template
// the practice deleted counts as present). Bodies in the practice's form of address.
std::vector<EmailTemplate> missingDefaultEmailTemplates(const Json& rows, qint64 officeId, bool formal);

// Creates the built-in templates that the current practice does not have yet, at the backend and in
// the local cache. Reads the practice's rows from the backend each time; logs and never throws.
QCoro::Task<void> ensureDefaultEmailTemplates(UniversalEntityService& entities, OfficeService& offices,
                                              BackendClient& client);

}  // namespace halvex
