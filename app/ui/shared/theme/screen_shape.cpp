/*
 * Answers layout questions from a window size and builds the paths of background pictures from
 * gender words. The free functions hold the rules; the ScreenShape methods fetch the size of the
 * window around a QML item, or pass the strings on, and call the free function of the same name.
 */
#include "ui/shared/theme/screen_shape.h"

#include "data/entities/enums/patient_enums.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSysInfo>

#include <algorithm>

namespace halvex {

// A square counts as not portrait.
bool isPortrait(QSizeF screen) { return screen.height() > screen.width(); }
// Both width checks are strict, so at exactly the given width neither is true.
bool isScreenWidthSmaller(QSizeF screen, qreal width) { return screen.width() < width; }
bool isScreenWidthBigger(QSizeF screen, qreal width) { return screen.width() > width; }

bool isTablet(QSizeF screen) {
    const QString os = QSysInfo::productType();
    const bool mobile = os == u"android" || os == u"ios";
    // On Android 600 × 900 counts as a tablet and 400 × 900 does not; taking the shorter side
    // makes rotation irrelevant.
    return mobile && std::min(screen.width(), screen.height()) >= 550;
}

namespace {

// Whatever isFemaleGender does not accept becomes male.
QString genderWord(const std::optional<QString>& gender) { return isFemaleGender(gender) ? u"female"_qs : u"male"_qs; }

const QString kBackgrounds = u"assets/images/background"_qs;

QSizeF windowSize(QQuickItem* context) {
    // The result is then a QSizeF of −1 × −1: isPortrait and isTablet give false, but
    // isScreenWidthSmaller gives true for any width from 0 up.
    if (!context || !context->window()) return {};
    return context->window()->size();
}

}  // namespace

QString patientBackgroundImage(const std::optional<QString>& gender) {
    return kBackgrounds + u"/patient_"_qs + genderWord(gender) + u".webp"_qs;
}

QString therapistBackgroundImage(const std::optional<QString>& gender) {
    return kBackgrounds + u"/therapist_"_qs + genderWord(gender) + u".webp"_qs;
}

QString appointmentBackgroundImage(const std::optional<QString>& patientGender,
                                   const std::optional<QString>& therapistGender) {
    // The file name has the therapist first, opposite to the parameters: a female patient with a
    // male therapist gives appointment_male_female.webp.
    return kBackgrounds + u"/appointment_"_qs + genderWord(therapistGender) + u'_' + genderWord(patientGender) +
           u".webp"_qs;
}

bool ScreenShape::isPortrait(QQuickItem* context) const { return halvex::isPortrait(windowSize(context)); }
bool ScreenShape::isScreenWidthSmaller(QQuickItem* context, qreal width) const {
    return halvex::isScreenWidthSmaller(windowSize(context), width);
}
bool ScreenShape::isScreenWidthBigger(QQuickItem* context, qreal width) const {
    return halvex::isScreenWidthBigger(windowSize(context), width);
}
bool ScreenShape::isTablet(QQuickItem* context) const { return halvex::isTablet(windowSize(context)); }
QString ScreenShape::patientBackgroundImage(const QString& gender) const {
    // A QString always fills the optional, so an empty string from QML arrives as a value, not as
    // nullopt.
    return halvex::patientBackgroundImage(gender);
}
QString ScreenShape::therapistBackgroundImage(const QString& gender) const {
    return halvex::therapistBackgroundImage(gender);
}
QString ScreenShape::appointmentBackgroundImage(const QString& patientGender, const QString& therapistGender) const {
    return halvex::appointmentBackgroundImage(patientGender, therapistGender);
}

}  // namespace halvex
