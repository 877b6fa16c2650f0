/*
 * Lists two pages of tiles that need no set-up function, after registering the appointment
 * samples.
 */
#include "tile_screenshots.h"

#include "appointment_samples.h"

namespace halvex::screenshots {

std::vector<ScreenshotView> tileScreenshotViews() {
    // The static initialiser runs on the first call alone, so asking for the list again does not
    // register twice.
    static const bool registered = [] {
        tools::registerAppointmentSamples();
        return true;
    }();
    (void)registered;
    return {
        {u"appointment_tiles"_qs, QUrl(u"qrc:/screenshots/pages/AppointmentTilesPage.qml"_qs), nullptr},
        {u"appointment_preview_tiles"_qs, QUrl(u"qrc:/screenshots/pages/PreviewTilesPage.qml"_qs), nullptr},
    };
}

}  // namespace halvex::screenshots
