/*
 * Checks three things: the size arithmetic, the reading of one file, and the worker that reads
 * files in the background. The first two are static calls that need no reader object. The worker
 * is started with a target object and a callback, takes requests by id and path, and hands a
 * result back when asked for that id. Its callback runs on the target's thread, here the test's
 * own, so a test has to run the event loop to receive it. Test pictures are written to a temporary
 * folder.
 */
#include "panes/AttachmentThumbReader.h"

#include "foundation/base/Guid.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Different numbers give different ids, since only Data1 varies. Id(0) equals GUID_NULL.
GUID Id(uint8_t n)
{
    GUID g = GUID_NULL;
    g.Data1 = n;
    return g;
}

// QImage picks the format from the extension in the name, so one helper makes both PNG and JPEG
// files. A failed save is recorded as a test failure, but the path is returned all the same.
std::wstring Picture(const testsupport::TempDir& dir, const std::string& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    EXPECT_TRUE(image.save(QString::fromStdString(dir.file(name))));
    return dir.wfile(name);
}

TEST(AttachmentThumbReader, ThumbnailsFitTheBoxRoundedHalfUp)
{
    struct Case {
        int w, h;
        QSize expected;
    };
    // The box is 85 by 64 and the tighter side sets the scale. 200x100 scales by 85/200, so its
    // height of 42.5 becomes 43; 100x200 scales by 64/200 and gives 32x64. A side that would round
    // to 0, as in 1x1000, is kept at 1. A picture without area gives the invalid QSize(), which
    // differs from QSize(0, 0).
    const Case cases[] = {
        {200, 100, QSize(85, 43)}, {100, 200, QSize(32, 64)}, {85, 64, QSize(85, 64)}, {170, 128, QSize(85, 64)},
        {1, 1000, QSize(1, 64)},   {1000, 1, QSize(85, 1)},   {0, 10, QSize()},        {10, 0, QSize()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAttachmentThumbReader::ThumbnailSize(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(AttachmentThumbReader, PicturesGiveThumbnailsOtherFilesOnlyTheirType)
{
    testsupport::TempDir dir;
    struct Case {
        std::wstring path;
        bool exists;
        QSize thumbnail;
    };
    testsupport::WriteFile(dir.file("notes.txt"), "plain text\n");
    // Building this array also writes the two pictures; absent.png is never made. QSize(0, 0) is
    // what a null thumbnail reports as its size.
    const Case cases[] = {
        {Picture(dir, "wide.png", 200, 100), true, QSize(85, 43)},
        {Picture(dir, "tall.jpg", 100, 200), true, QSize(32, 64)},
        {dir.wfile("notes.txt"), true, QSize(0, 0)},
        {dir.wfile("absent.png"), false, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        const AttachmentThumbResult r = CAttachmentThumbReader::ReadFile(Id(1), c.path);
        // Narrowing each character is enough here, as the name only labels a failure.
        const std::string name = std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(r.exists, c.exists) << name;
        EXPECT_EQ(r.thumbnail.size(), c.thumbnail) << name;
        EXPECT_EQ(r.type_name.isEmpty(), !c.exists) << name;
    }
    // A link in the store is not followed.
    ASSERT_EQ(::symlink(dir.file("wide.png").c_str(), dir.file("link.png").c_str()), 0);
    // The link's target, wide.png, was read with success above, so the refusal comes from the link
    // itself.
    EXPECT_FALSE(CAttachmentThumbReader::ReadFile(Id(1), dir.wfile("link.png")).exists);
}

// A link in the store (another user of a shared folder may put one there)
// leads to a picture of this user's: in place of the stored file, of the
// id's folder or of the attachment folder. The page shows the file as
// missing and reads nothing of the picture.
TEST(AttachmentThumbReader, ALinkInTheStoreShowsAsMissing)
{
    testsupport::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("private").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("private/id").c_str(), 0700), 0);
    // This picture is complete and readable, so a reader that followed one of the links below
    // would report it as existing with an 85x43 thumbnail.
    Picture(dir, "private/id/photo.png", 200, 100);
    ASSERT_EQ(::mkdir(dir.file("store").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("store/id").c_str(), 0700), 0);
    Picture(dir, "store/id/photo.png", 200, 100);
    ASSERT_EQ(::mkdir(dir.file("store/file-linked").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.file("private/id/photo.png").c_str(), dir.file("store/file-linked/photo.png").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("private/id").c_str(), dir.file("store/id-linked").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("private").c_str(), dir.file("store-linked").c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        bool shown;
    } cases[] = {
        {"a whole store", "store/id/photo.png", true},
        {"the stored file", "store/file-linked/photo.png", false},
        {"the id's folder", "store/id-linked/photo.png", false},
        {"the attachment folder", "store-linked/id/photo.png", false},
    };
    // The first case is the control: the same folder depth, file name and picture size without a
    // link must be shown. Each other case has a link at just one level of its path.
    for (const Case& c : cases) {
        const AttachmentThumbResult r = CAttachmentThumbReader::ReadFile(Id(1), dir.wfile(c.path));
        EXPECT_EQ(r.exists, c.shown) << c.what;
        EXPECT_EQ(r.thumbnail.size(), c.shown ? QSize(85, 43) : QSize(0, 0)) << c.what;
        EXPECT_EQ(r.type_name.isEmpty(), !c.shown) << c.what;
    }
}

TEST(AttachmentThumbReader, WorkerNotifiesOnTheTargetsThreadAndKeepsResults)
{
    testsupport::TempDir dir;
    const std::wstring a = Picture(dir, "a.png", 40, 30);
    const std::wstring b = Picture(dir, "b.jpg", 30, 40);
    QObject target;
    std::vector<GUID> notified;
    CAttachmentThumbReader reader;
    // The callback and the checks below run on the same thread, so the vector needs no lock.
    reader.Start(&target, [&](const GUID& id) {
        EXPECT_EQ(QThread::currentThread(), target.thread());
        notified.push_back(id);
    });
    reader.Request(Id(1), a);
    reader.Request(Id(2), b);
    // qWaitFor processes events while it waits; a plain sleep would keep the callbacks from being
    // delivered.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return notified.size() == size_t(2); }, 10000));
    EXPECT_EQ(notified[0], Id(1));
    EXPECT_EQ(notified[1], Id(2));
    AttachmentThumbResult r;
    ASSERT_TRUE(reader.GetResult(Id(2), r));
    // Small pictures are enlarged to the box as well: 30x40 times 64/40 gives 48x64.
    EXPECT_EQ(r.thumbnail.size(), QSize(48, 64));
    EXPECT_FALSE(reader.GetResult(Id(3), r));

    // A new request of the id drops its result until it is read anew.
    reader.Stop();
    // With the worker stopped the request stays in the queue, so the count of 1 below does not
    // depend on timing.
    reader.Request(Id(1), a);
    EXPECT_FALSE(reader.GetResult(Id(1), r));
    EXPECT_EQ(reader.PendingRequests(), 1u);
    // Trimming drops the pending work and the oldest results.
    reader.Trim(0);
    EXPECT_EQ(reader.PendingRequests(), 0u);
    EXPECT_EQ(reader.ResultCount(), 0u);
}

TEST(AttachmentThumbReader, DestructionWaitsForTheWorker)
{
    testsupport::TempDir dir;
    const std::wstring big = Picture(dir, "big.png", 3000, 2000);
    QObject target;
    // Both the counter and the target are declared outside the block, so they outlive the reader
    // and a late callback still finds them.
    std::atomic<int> calls{0};
    {
        CAttachmentThumbReader reader;
        reader.Start(&target, [&](const GUID&) { ++calls; });
        // Twenty reads of a large picture are meant to leave work unfinished when the block ends
        // and the destructor runs.
        for (uint8_t i = 0; i < 20; ++i)
            reader.Request(Id(i), big);
    }
    // Notifications queued before the end may still arrive; none crashes.
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace
