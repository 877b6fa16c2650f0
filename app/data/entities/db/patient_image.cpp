#include "data/entities/db/patient_image.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
constexpr QStringView kPatientImageTable = u"patient_images";
}

bool PatientImage::isDocument() const { return mediaType == u"document" || imagePath.toLower().endsWith(u".pdf"); }

bool PatientImage::isVideo() const {
    if (mediaType == u"video") return true;
    const QString path = imagePath.toLower();
    for (const auto ending : {u".mp4", u".mov", u".webm", u".avi"})
        if (path.endsWith(QStringView(ending))) return true;
    return false;
}

PatientImage PatientImage::copyWith(const Changes& c) const {
    PatientImage out = *this;
    if (c.title) out.title = c.title;
    if (c.imageUrl) out.imageUrl = c.imageUrl;
    if (c.deleted) out.deleted = *c.deleted;
    return out;
}

PatientImage PatientImage::fromJson(const Json& row) {
    const DecryptedRow plain(kPatientImageTable, row);
    const JsonRow r(plain, kPatientImageTable);
    return {
        .id = r.lenientInt("id"),
        .officeId = r.lenientInt("office_id").value_or(0),
        .patientId = r.lenientInt("patient_id").value_or(0),
        .createdAt = r.dateTime("created_at").value_or(Clock::now()),
        .title = r.text("title"),
        .note = r.text("note"),
        .imagePath = r.text("image_path", QString()),
        .imageUrl = r.text("image_url"),
        .mediaType = r.text("media_type", u"image"_qs),
        .deleted = r.strictBool("deleted", false),
    };
}

Json PatientImage::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("patient_id", patientId)
        .utc("created_at", createdAt)
        .set("title", title)
        .set("note", note)
        .set("image_path", imagePath)
        .set("image_url", imageUrl)
        .set("media_type", mediaType)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kPatientImageTable, w.take());
}

}  // namespace halvex
