// Which video addresses are played, what a video source hands the player, and the first frame of a
// real video decoded by the platform's media backend.
#include "ui/office/screens/patients/detail/patientdetail/images/video_source.h"

#include "test_support/sample_video.h"
#include "test_support/test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The playable cases share the base's scheme and host and lie under the images bucket, whether
// signed or public. The refused ones show what breaks the rule: another bucket, another host, http
// in place of https, a REST path, a local file and an empty text.
TEST(VideoSourceTest, OnlyTheBackendsOwnImagesStorageIsPlayed) {
    const QString base = u"https://abc.backend.example"_qs;
    struct Case {
        QString address;
        bool playable;
    };
    for (const Case& c : {Case{base + u"/storage/v1/object/sign/images/1/2/a.mov?token=x"_qs, true},
                          Case{base + u"/storage/v1/object/public/images/1/2/a.mp4"_qs, true},
                          Case{base + u"/storage/v1/object/sign/branding/1/a.mp4?token=x"_qs, false},
                          Case{u"https://elsewhere.example/storage/v1/object/sign/images/1/2/a.mov"_qs, false},
                          Case{u"http://abc.backend.example/storage/v1/object/sign/images/1/2/a.mov"_qs, false},
                          Case{base + u"/rest/v1/patient_images"_qs, false},
                          Case{u"file:///tmp/a.mov"_qs, false},
                          Case{u""_qs, false}}) {
        // Names the address in a failure message, since all the cases share one expectation.
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(isPlayableVideoAddress(c.address, base), c.playable);
    }
    // Plain http passes when the base itself is http, so the scheme is measured against the base
    // and not fixed to https. The port belongs to the base as well.
    EXPECT_TRUE(isPlayableVideoAddress(u"http://127.0.0.1:5400/storage/v1/object/sign/images/1/a.mov?t=1"_qs,
                                       u"http://127.0.0.1:5400"_qs));
}

TEST(VideoSourceTest, TheSourceIsTheResolvedAddressAndAForeignOneIsBlocked) {
    // The resolver below writes here by reference, so this list has to outlive every source that
    // may still ask it.
    std::vector<std::pair<QString, bool>> asked;
    // The first hook stands in for the signing and shows in its suffix which kind of request
    // arrived: "?signed" for an ordinary one, "?fresh" for a renewed one. The second replaces the
    // check of the address.
    VideoSource::setForTests(
        [&](QString url, bool fresh) -> QCoro::Task<QString> {
            asked.emplace_back(url, fresh);
            co_return url + (fresh ? u"?fresh"_qs : u"?signed"_qs);
        },
        [](const QString& address) { return address.startsWith(u"https://own.example/"_qs); });
    {
        VideoSource source;
        source.setUrl(u"https://own.example/v.mov"_qs);
        // The address is resolved by a coroutine, so the status has to be waited for.
        ASSERT_TRUE(spinUntil([&] { return source.status() == u"ready"; }, 20000));
        EXPECT_EQ(source.source(), QUrl(u"https://own.example/v.mov?signed"_qs));
        EXPECT_FALSE(source.stale());
        source.refresh();
        ASSERT_TRUE(spinUntil([&] { return source.source().toString().endsWith(u"?fresh"_qs); }, 20000));

        // A player's source signs anew from the start.
        VideoSource player;
        // Set before the address, so that the first request already carries the flag and no
        // "?signed" answer comes in between.
        player.setProperty("fresh", true);
        player.setUrl(u"https://own.example/w.mov"_qs);
        ASSERT_TRUE(spinUntil([&] { return player.status() == u"ready"; }, 20000));
        EXPECT_EQ(player.source(), QUrl(u"https://own.example/w.mov?fresh"_qs));

        // Reuses a source that was already ready: turning blocked must also empty the address it
        // handed out before.
        source.setUrl(u"https://other.example/v.mov"_qs);
        ASSERT_TRUE(spinUntil([&] { return source.status() == u"blocked"; }, 20000));
        EXPECT_TRUE(source.source().isEmpty());
        // The three requests are v.mov signed, v.mov fresh and w.mov fresh.
        EXPECT_EQ(asked.size(), 3u);  // the foreign address was never resolved
    }
    // The hooks are static and would reach into later tests; they are taken out while `asked`
    // still exists.
    VideoSource::setForTests({}, {});
}

TEST(VideoSourceTest, TheFirstFrameOfARealVideoBecomesThePicture) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"clip.avi"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sampleMjpegAvi(160, 120, 10, 10, QColor(200, 40, 40)));
    file.close();

    VideoFirstFrame frame;
    frame.setSource(QUrl::fromLocalFile(path));
    // Waiting for either outcome ends the loop at once when decoding fails; the next assertion
    // tells the two apart.
    ASSERT_TRUE(spinUntil([&] { return frame.hasImage() || frame.failed(); }, 10000));
    ASSERT_TRUE(frame.hasImage()) << "the media backend did not decode the sample video";
    EXPECT_EQ(frame.image().size(), QSize(160, 120));
    const QColor corner = frame.image().pixelColor(5, 5);
    // JPEG is lossy, so the colour is only compared closely: red may lie between 176 and 224,
    // green and blue between 16 and 64.
    EXPECT_NEAR(corner.red(), 200, 24);
    EXPECT_NEAR(corner.green(), 40, 24);
    EXPECT_NEAR(corner.blue(), 40, 24);

    // A file that is no video leaves no picture.
    const QString broken = dir.filePath(u"broken.mov"_qs);
    // The name ends like a video while the content is plain text, so the failure has to come from
    // the content.
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("kein Video");
    b.close();
    VideoFirstFrame none;
    none.setSource(QUrl::fromLocalFile(broken));
    EXPECT_TRUE(spinUntil([&] { return none.failed(); }, 10000));
    EXPECT_FALSE(none.hasImage());
}

}  // namespace
}  // namespace halvex
