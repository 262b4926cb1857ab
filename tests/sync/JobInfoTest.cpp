/*
 * Checks how a job record is reset, copied, wiped and reported to its queue. Changes travel by a
 * bit mask: CopyFields() copies the field that a bit stands for, SetParams() marks everything, and
 * NotifyOwner() passes the marked changes to the queue the job belongs to. Most tests start from
 * one filled job, so that a field wrongly kept, lost or copied shows against the cleared values.
 */
#include "sync/JobInfo.h"

#include "foundation/base/Clock.h"
#include "sync/JobQueue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives the numbers and texts distinct, non-empty values, so that a mix-up between two fields,
// such as the three byte counts, is noticed. The owner is left for the tests that need one.
CJobInfo FilledJob()
{
    CJobInfo job;
    job.job_id = 9;
    job.object_id = NewRandomGuid();
    job.sequence = 4;
    job.category = kJobCategoryAttachment;
    job.direction = kJobUpload;
    job.state = kJobRunning;
    job.result_code = 12;
    job.progress_mode = 1;
    job.bytes_done = 100;
    job.bytes_total = 200;
    job.bytes_expected = 300;
    job.name = L"name";
    job.detail = L"detail";
    job.parameters = L"params";
    job.data.write("abc", 3);
    job.created = DateValue(45000.5);
    job.secure = 1;
    job.shown = true;
    job.updated = DateValue(45001.5);
    job.change_mask = 0x44;
    return job;
}

TEST(JobInfo, ResetMakesAFreshQueuedJobAndKeepsTheCreatedTime)
{
    // A clock that stands still lets the updated time be compared with DateValue::Now() exactly;
    // with a running one the two readings could differ.
    ManualClock clock(1715331600000);
    ScopedClock scoped(clock);
    CJobInfo job = FilledJob();
    CJobQueue queue;
    // Set to a real queue so that the check for nullptr below proves Reset() cleared it.
    job.owner = &queue;
    const GUID object = NewRandomGuid();
    job.Reset(L"file", kJobCategorySync, kJobDownload, object);
    EXPECT_EQ(job.name, L"file");
    EXPECT_EQ(job.category, kJobCategorySync);
    EXPECT_EQ(job.direction, kJobDownload);
    EXPECT_EQ(job.object_id, object);
    EXPECT_EQ(job.state, kJobQueued);
    EXPECT_EQ(job.job_id, 0);
    EXPECT_EQ(job.sequence, 0);
    EXPECT_EQ(job.result_code, 0);
    EXPECT_EQ(job.progress_mode, 0);
    EXPECT_EQ(job.bytes_done + job.bytes_total + job.bytes_expected, 0u);
    EXPECT_EQ(job.secure, 0);
    EXPECT_EQ(job.change_mask, 0);
    EXPECT_TRUE(job.detail.empty());
    EXPECT_TRUE(job.parameters.empty());
    EXPECT_EQ(job.data.size(), 0u);
    EXPECT_EQ(job.owner, nullptr);
    EXPECT_FALSE(job.shown);
    EXPECT_TRUE(job.updated == DateValue::Now());
    EXPECT_TRUE(job.created == DateValue(45000.5));
    // A null name is allowed and gives an empty one.
    job.Reset(nullptr, kJobCategorySync, kJobDownload, object);
    EXPECT_EQ(job.name, L"");
}

TEST(JobInfo, EachMaskBitCopiesExactlyItsField)
{
    struct Case {
        JobChangeMask bit;
        const char* field;
    };
    // The last row's bit belongs to no field, so the target must stay as it was constructed.
    const Case cases[] = {
        {kJobChangeDirection, "direction"},       {kJobChangeState, "state"},
        {kJobChangeProgressMode, "progress_mode"}, {kJobChangeDetail, "detail"},
        {kJobChangeBytesDone, "bytes_done"},       {kJobChangeBytesTotal, "bytes_total"},
        {kJobChangeResultCode, "result_code"},     {kJobChangeBytesExpected, "bytes_expected"},
        {kJobChangeSecure, "secure"},              {0x1, "nothing"},
    };
    const CJobInfo source = FilledJob();
    for (const Case& c : cases) {
        // A new target for each bit, so that a field copied in an earlier round cannot hide a
        // wrong copy in this one.
        CJobInfo target;
        CJobInfo::CopyFields(source, target, c.bit);
        const std::string f = c.field;
        // Each line expects the source's value for the row's own field and the cleared value
        // otherwise: with kJobChangeBytesDone, bytes_done becomes 100 while bytes_total and
        // bytes_expected stay 0.
        EXPECT_EQ(target.direction, f == "direction" ? source.direction : 0) << f;
        EXPECT_EQ(target.state, f == "state" ? source.state : 0) << f;
        EXPECT_EQ(target.progress_mode, f == "progress_mode" ? source.progress_mode : 0) << f;
        EXPECT_EQ(target.detail, f == "detail" ? source.detail : L"") << f;
        EXPECT_EQ(target.bytes_done, f == "bytes_done" ? source.bytes_done : 0u) << f;
        EXPECT_EQ(target.bytes_total, f == "bytes_total" ? source.bytes_total : 0u) << f;
        EXPECT_EQ(target.result_code, f == "result_code" ? source.result_code : 0) << f;
        EXPECT_EQ(target.bytes_expected, f == "bytes_expected" ? source.bytes_expected : 0u) << f;
        EXPECT_EQ(target.secure, f == "secure" ? source.secure : 0) << f;
        // Never through a bit: ids, texts, data, times.
        EXPECT_EQ(target.job_id, 0) << f;
        EXPECT_TRUE(target.name.empty()) << f;
        EXPECT_TRUE(target.parameters.empty()) << f;
        EXPECT_EQ(target.data.size(), 0u) << f;
        EXPECT_EQ(target.change_mask, 0) << f;
    }
}

TEST(JobInfo, FullCopyTakesEveryField)
{
    CJobQueue queue;
    CJobInfo source = FilledJob();
    source.owner = &queue;
    CJobInfo target;
    target.CopyFrom(source);
    EXPECT_EQ(target.job_id, 9);
    EXPECT_EQ(target.object_id, source.object_id);
    EXPECT_EQ(target.sequence, 4);
    EXPECT_EQ(target.name, L"name");
    EXPECT_EQ(target.parameters, L"params");
    EXPECT_EQ(target.data.size(), 3u);
    EXPECT_TRUE(target.created == source.created);
    EXPECT_TRUE(target.updated == source.updated);
    EXPECT_TRUE(target.shown);
    // The full copy takes the owner pointer and the pending mask too, so the copy refers to the
    // same queue as its source.
    EXPECT_EQ(target.owner, &queue);
    EXPECT_EQ(target.change_mask, 0x44);
}

TEST(JobInfo, NotifyOwnerWithoutAQueueKeepsTheMask)
{
    CJobInfo job;
    job.change_mask = kJobChangeState;
    EXPECT_FALSE(job.NotifyOwner());
    // With nobody to tell, the change stays marked instead of being lost.
    EXPECT_EQ(job.change_mask, kJobChangeState);
}

TEST(JobInfo, SetParamsMarksEveryField)
{
    CJobQueue queue;
    CJobInfo job;
    job.Reset(L"a", kJobCategoryAttachment, kJobUpload, GUID_NULL);
    queue.AddOrder(job);
    // Writing the field directly marks nothing; the new name reaches the queue because SetParams()
    // then sets the full mask. None of the single bits tested above carries the name or the
    // parameters.
    job.name = L"renamed";
    job.SetParams(L"p=1");
    EXPECT_EQ(job.change_mask, kJobChangeAll);
    EXPECT_TRUE(job.NotifyOwner());
    // The entries are read between Lock() and Unlock(); back() is the one job added here.
    queue.Lock();
    EXPECT_EQ(queue.Entries().back().parameters, L"p=1");
    EXPECT_EQ(queue.Entries().back().name, L"renamed");
    queue.Unlock();
}


TEST(JobInfoSecrets, ParametersAndDataAreEmptiedByResetWipeAndCopies)
{
    CJobInfo job;
    job.SetParams(L"[ftp]\nparams=secret\n");
    const uint8_t key[4] = {1, 2, 3, 4};
    job.data.write(key, sizeof key);
    // Taken before the wipe, so that the copy still holds parameters and data for Reset() to clear
    // further down.
    CJobInfo copy = job;
    EXPECT_EQ(copy.parameters, job.parameters);

    job.WipeSecrets();
    EXPECT_TRUE(job.parameters.empty());
    EXPECT_EQ(job.data.size(), 0u);

    copy.Reset(L"next", kJobCategoryAttachment, kJobUpload, GUID_NULL);
    EXPECT_TRUE(copy.parameters.empty());
    EXPECT_EQ(copy.data.size(), 0u);

    CJobInfo target;
    // Longer than its replacement, so a leftover tail of the old text would show in the
    // comparison. The assignment and the later SetParams(), which goes from five characters to
    // one, are both checked this way.
    target.SetParams(L"a much longer parameter text than the one that replaces it");
    CJobInfo shorter;
    shorter.SetParams(L"short");
    target = shorter;
    EXPECT_EQ(target.parameters, L"short");
    target.SetParams(L"x");
    EXPECT_EQ(target.parameters, L"x");
}

} // namespace
