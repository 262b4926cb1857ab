/*
 * Turns one job's fields into the cell texts and the image number of its log row. Each function
 * reads the job and keeps no state; StatusText hands a running job to ProgressText, which falls
 * back to a kilobyte count when there is no total to divide by.
 */
#include "panes/TransferLogText.h"

#include "foundation/text/Numbers.h"
#include "sync/JobInfo.h"

#include <algorithm>
#include <cstdint>

namespace transferlog {

namespace {

std::wstring Kilobytes(uint64_t bytes)
{
    // Adding 1023 rounds up, so 1 byte gives "1 KB" and 1025 bytes "2 KB"; the 64-bit parameter
    // keeps the addition from wrapping for 32-bit counts.
    std::wstring text = FormatInt(static_cast<long long>((bytes + 1023) / 1024));
    InsertThousandsSeparators(text);
    return text + L" KB";
}

} // namespace

std::wstring DirectionText(const CJobInfo& job)
{
    std::wstring text;
    if (job.direction == kJobDownload)
        text = L"Receive";
    else if (job.direction == kJobUpload)
        text = L"Send";
    if (job.secure == 1)
        text += L" SSL/TLS";
    return text;
}

std::wstring SizeText(const CJobInfo& job)
{
    return job.bytes_total != 0 ? Kilobytes(job.bytes_total) : std::wstring();
}

std::wstring TimeText(const CJobInfo& job)
{
    return WFormat(L"%02d:%02d:%02d", job.created.GetHour(), job.created.GetMinute(), job.created.GetSecond());
}

std::wstring ProgressText(const CJobInfo& job)
{
    uint32_t total = job.bytes_total;
    if (total == 0) {
        if (job.bytes_expected == 0)
            return Kilobytes(job.bytes_done);
        total = job.bytes_expected;
    }
    // Works in tenths of a percent: 250000 of 2000000 is 250000 / 2000 = 125, shown as "12.5 %".
    // Dividing the total avoids a 32-bit overflow of done * 1000. Totals under 1000 would make the
    // divisor 0, and the cap holds the result at 100.0 when the truncated divisor or extra bytes
    // push it higher.
    const uint32_t perMille = total < 1000 ? 0 : std::min<uint32_t>(job.bytes_done / (total / 1000), 1000);
    const int whole = static_cast<int>(perMille / 10);
    const int tenth = static_cast<int>(perMille % 10);
    return job.progress_mode == 2 ? WFormat(L"(%d.%d %%)", whole, tenth) : WFormat(L"%d.%d %%", whole, tenth);
}

std::wstring StatusText(const CJobInfo& job)
{
    switch (job.state) {
    case kJobQueued: return L"Queued";
    case kJobRunning: return ProgressText(job);
    case kJobCompleted: return L"Completed";
    case kJobFailed: return job.result_code != 0 ? WFormat(L"Failed %d", job.result_code) : L"Failed";
    case kJobCanceled: return L"Canceled";
    case kJobBroken: return L"Broken";
    case kJobNotFound: return L"NotFound";
    case kJobSkipped: return WFormat(L"Skipped %d", job.result_code);
    case kJobCrcFailed: return L"CRC Failed";
    default: return std::wstring();
    }
}

int ImageIndex(const CJobInfo& job)
{
    int base = 0;
    if (job.direction == kJobUpload)
        base = 0;
    else if (job.direction == kJobDownload)
        base = 1;
    else
        return -1;
    if (job.state == kJobQueued)
        return base;
    if (job.state == kJobRunning)
        return base + 2;
    // Every state other than queued and running lands here, so failed, canceled and skipped jobs
    // share the image of completed ones.
    return base + 4;
}

} // namespace transferlog
