#pragma once

#include "data/entities/db/office.h"

#include <QMetaType>
#include <QVariant>

#include <memory>

namespace halvex {

// One delivery of the practice record, handed to the invoice settings views; two are the same while
// they hold the same delivery (each emission of the practice stream is a new one).
struct OfficeRecordRef {
    Q_GADGET
public:
    std::shared_ptr<const Office> record;

    // The record held by a view's property value; none for anything else.
    static std::shared_ptr<const Office> of(const QVariant& value) {
        return value.metaType() == QMetaType::fromType<OfficeRecordRef>() ? value.value<OfficeRecordRef>().record : nullptr;
    }
    friend bool operator==(const OfficeRecordRef& a, const OfficeRecordRef& b) { return a.record == b.record; }
};

}  // namespace halvex
