// The media viewer's paging without a page view and through one, its title and its start index.
#include "ui/office/screens/patients/detail/patientdetail/images/patient_image_viewer_view_model.h"

#include "test_support/recording_toasts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

std::vector<PatientImage> media(int n) {
    std::vector<PatientImage> out;
    for (int i = 0; i < n; ++i) {
        PatientImage m;
        m.id = 100 + i;
        m.patientId = 7;
        m.imagePath = u"patients/1/7/%1.%2"_qs.arg(i).arg(i == 1 ? u"mov"_qs : u"jpg"_qs);
        m.mediaType = i == 1 ? u"video"_qs : u"image"_qs;
        m.createdAt = Timestamp::localFromParts(QDate(2025, 2, 3 - std::min(i, 2)), QTime(10, 0));
        out.push_back(m);
    }
    return out;
}

TEST(PatientImageViewerViewModelTest, TheStartIndexIsClampedAndTheTitleCountsFromOne) {
    RecordingToasts toasts;
    PatientImageViewerViewModel vm(media(3), 7, 7, {.toast = &toasts});
    EXPECT_EQ(vm.state().currentIndex, 2);
    EXPECT_FALSE(vm.canGoNext());
    EXPECT_TRUE(vm.canGoPrevious());
    EXPECT_EQ(patientImageViewerTitle(vm.state()), u"Bild 3 / 3 — 01.02.2025"_qs);
    vm.setCurrentIndex(1);
    EXPECT_EQ(patientImageViewerTitle(vm.state()), u"Video 2 / 3 — 02.02.2025"_qs);

    PatientImageViewerViewModel negative(media(3), -4, 7, {.toast = &toasts});
    EXPECT_EQ(negative.state().currentIndex, 0);
    EXPECT_FALSE(negative.canGoPrevious());
    // An empty list keeps the index as given and has no title of its own.
    PatientImageViewerViewModel empty({}, 5, 7, {.toast = &toasts});
    EXPECT_EQ(empty.state().currentIndex, 5);
    EXPECT_EQ(patientImageViewerTitle(empty.state()), u"Bilder / Videos"_qs);
    empty.goNext();
    empty.goPrevious();
    EXPECT_EQ(empty.state().currentIndex, 5);
}

TEST(PatientImageViewerViewModelTest, PagingStopsAtBothEndsAndGoesThroughAnAttachedPageView) {
    RecordingToasts toasts;
    PatientImageViewerViewModel vm(media(3), 0, 7, {.toast = &toasts});
    vm.goPrevious();
    EXPECT_EQ(vm.state().currentIndex, 0);
    vm.goNext();
    vm.goNext();
    vm.goNext();
    EXPECT_EQ(vm.state().currentIndex, 2);  // no wrap

    // With a page view the step is an animation request; the page change then sets the index.
    QSignalSpy animate(&vm, &PatientImageViewerViewModel::animateToPage);
    vm.setPageViewAttached(true);
    vm.goPrevious();
    ASSERT_EQ(animate.count(), 1);
    EXPECT_EQ(animate.at(0).at(0).toInt(), 1);
    EXPECT_EQ(vm.state().currentIndex, 2);
    vm.setCurrentIndex(1);
    EXPECT_EQ(vm.state().currentIndex, 1);
    vm.setCurrentIndex(2);
    vm.goNext();  // already the last: nothing to animate
    EXPECT_EQ(animate.count(), 1);
}

}  // namespace
}  // namespace halvex
