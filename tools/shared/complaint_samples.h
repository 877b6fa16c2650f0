#pragma once

// Complaints of the sample patient for QML tests and pictures, without services: two crossing strokes
// on the lower back, a knee on the front, one completed shoulder.
#include "data/entities/db/complaint.h"

#include <vector>

namespace halvex {
class ComplaintsPage;
class CreateComplaintPage;
}

namespace halvex::samples {

std::vector<Complaint> sampleComplaints(qint64 patientId = 12);

// The complaints page of Lena Wagner ("list": active and completed, "empty": none).
void fillComplaintsPage(ComplaintsPage& page, const QString& kind);
// The create form with a description, choices and a drawing on the back.
void fillCreateComplaintPage(CreateComplaintPage& page);

}  // namespace halvex::samples
