#include "ui/shared/views/therapist_view.h"

namespace halvex {

TherapistView TherapistView::of(const std::optional<Therapist>& therapist) {
    if (!therapist) return {};
    return {.label = therapist->formattedName(), .color = QColor::fromRgba(therapist->getColor()), .empty = false};
}

}  // namespace halvex
