#pragma once

#include "ui/shared/navigation/route_args.h"

#include <optional>
#include <vector>

namespace halvex {

// The e-mail to the patients of a statistics selection: their ids in the selection's order, their
// number and the selection's labels.
struct SelectionEmailRouteArgs {
    static constexpr const char* kName = "SelectionEmailRouteArgs";
    std::optional<QString> key;
    std::vector<qint64> recipientPatientIds;
    qint64 recipientCount = 0;
    QString ageGroupText;
    QString genderText;
    QString timeRangeText;
    auto fields() const {
        return std::tuple{routeField("key", key), routeField("recipientPatientIds", recipientPatientIds),
                          routeField("recipientCount", recipientCount), routeField("ageGroupText", ageGroupText),
                          routeField("genderText", genderText), routeField("timeRangeText", timeRangeText)};
    }
};

}  // namespace halvex
