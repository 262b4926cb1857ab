// The transfer log's row texts and images, from the job's fields.
#include "panes/TransferLogText.h"

#include "sync/JobInfo.h"

#include <gtest/gtest.h>

using namespace transferlog;

namespace {

// Checks the text and image functions of the log on job records built in memory. Job sets the
// direction and state, and a test then fills in the other fields its function reads; no transfer
// runs.
CJobInfo Job(JobDirection direction, JobState state)
{
    CJobInfo job;
    job.direction = direction;
    job.state = state;
    return job;
}

} // namespace

// Failed adds its code only when it is not 0, while Skipped adds it even then. States 0 and 10
// have no text of their own and give an empty one.
TEST(TransferLogText, StatusFollowsTheState)
{
    struct Case {
        JobState state;
        int32_t code;
        const wchar_t* text;
    } cases[] = {
        {kJobQueued, 0, L"Queued"},           {kJobCompleted, 0, L"Completed"},
        {kJobFailed, 12029, L"Failed 12029"}, {kJobFailed, 0, L"Failed"},
        {kJobCanceled, 0, L"Canceled"},       {kJobBroken, 0, L"Broken"},
        {kJobNotFound, 0, L"NotFound"},       {kJobSkipped, 3, L"Skipped 3"},
        {kJobSkipped, 0, L"Skipped 0"},       {kJobCrcFailed, 0, L"CRC Failed"},
        {0, 0, L""},                          {10, 0, L""},
    };
    for (const Case& c : cases) {
        CJobInfo job = Job(kJobDownload, c.state);
        job.result_code = c.code;
        EXPECT_EQ(StatusText(job), c.text) << "state " << c.state << " code " << c.code;
    }
}

// A total, when present, is used before the expected size: 123456 of 1000000 gives 12.3 % although
// 5 is expected. With neither known the bytes done are shown, 5000 / 1024 = 4.9 rounded up to 5
// KB. Mode 2 puts the percentage in parentheses, and more bytes than the total stop at 100.0 %.
TEST(TransferLogText, ProgressOfARunningJob)
{
    struct Case {
        uint32_t done, total, expected;
        int32_t mode;
        const wchar_t* text;
    } cases[] = {
        {1024000, 2048000, 0, 1, L"50.0 %"},
        {1024000, 2048000, 0, 2, L"(50.0 %)"},
        {5000, 0, 0, 1, L"5 KB"},
        {2000000000, 0, 0, 1, L"1,953,125 KB"},
        {250, 0, 1000, 2, L"(25.0 %)"},
        {250, 999, 0, 1, L"0.0 %"},
        {123456, 1000000, 5, 1, L"12.3 %"},
        {5000, 2000, 0, 1, L"100.0 %"},
        {0, 4000000000u, 0, 1, L"0.0 %"},
    };
    for (const Case& c : cases) {
        CJobInfo job = Job(kJobUpload, kJobRunning);
        job.bytes_done = c.done;
        job.bytes_total = c.total;
        job.bytes_expected = c.expected;
        job.progress_mode = c.mode;
        EXPECT_EQ(StatusText(job), c.text) << c.done << " of " << c.total << " (" << c.expected << ")";
    }
}

TEST(TransferLogText, DirectionSizeAndTime)
{
    CJobInfo job = Job(kJobDownload, kJobRunning);
    EXPECT_EQ(DirectionText(job), L"Receive");
    job.secure = 1;
    EXPECT_EQ(DirectionText(job), L"Receive SSL/TLS");
    job.direction = kJobUpload;
    EXPECT_EQ(DirectionText(job), L"Send SSL/TLS");
    job.secure = 0;
    EXPECT_EQ(DirectionText(job), L"Send");

    EXPECT_EQ(SizeText(job), L"") << "no total, no size";
    job.bytes_total = 1;
    EXPECT_EQ(SizeText(job), L"1 KB");
    // One byte over a full KB counts as another, so sizes round up.
    job.bytes_total = 1025;
    EXPECT_EQ(SizeText(job), L"2 KB");
    job.bytes_total = 1024u * 1234567u;
    EXPECT_EQ(SizeText(job), L"1,234,567 KB");

    EXPECT_EQ(TimeText(job), L"-1:-1:-1") << "no creation time";
    ASSERT_TRUE(job.created.SetDateTime(2024, 5, 10, 7, 5, 3));
    EXPECT_EQ(TimeText(job), L"07:05:03");
}

// Uploads take the even images and downloads the odd ones; the tested states other than queued and
// running share the last pair, failures and state 0 included. Direction 0 has no image and gives
// -1.
TEST(TransferLogText, ImagesByDirectionAndState)
{
    struct Case {
        JobDirection direction;
        JobState state;
        int image;
    } cases[] = {
        {kJobUpload, kJobQueued, 0},   {kJobUpload, kJobRunning, 2},   {kJobUpload, kJobCompleted, 4},
        {kJobUpload, kJobFailed, 4},   {kJobDownload, kJobQueued, 1},  {kJobDownload, kJobRunning, 3},
        {kJobDownload, kJobBroken, 5}, {kJobDownload, 0, 5},           {0, kJobQueued, -1},
        {0, kJobRunning, -1},          {0, kJobCompleted, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageIndex(Job(c.direction, c.state)), c.image) << c.direction << "/" << c.state;
}
