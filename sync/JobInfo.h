// One background job of the job queue (a task-file sync or an attachment
// transfer) and the codes its fields take. A transfer works on a private copy
// of its job and hands the changed fields to the queue (NotifyOwner); the
// queue's entries are read by the transfer log and the status bar.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "foundation/io/Buffer.h"

#include <cstdint>
#include <string>

class CJobQueue;

// Job categories.
using JobCategory = int32_t;
inline constexpr JobCategory kJobCategorySync = 1;       // a task file's server copy or mobile digest
inline constexpr JobCategory kJobCategoryAttachment = 2; // served by the attachment thread

// Job directions.
using JobDirection = int32_t;
inline constexpr JobDirection kJobDownload = 1;
inline constexpr JobDirection kJobUpload = 2;

// Job states.
using JobState = int32_t;
inline constexpr JobState kJobQueued = 1;
inline constexpr JobState kJobRunning = 2;
inline constexpr JobState kJobCompleted = 3;
inline constexpr JobState kJobFailed = 4;
inline constexpr JobState kJobCanceled = 5;
inline constexpr JobState kJobBroken = 6;
inline constexpr JobState kJobNotFound = 7;
inline constexpr JobState kJobSkipped = 8;
inline constexpr JobState kJobCrcFailed = 9;

// Change-mask bits: the fields a transfer changed on its copy. Bit 0x1 names
// no field; -1 names every field.
using JobChangeMask = int32_t;
inline constexpr JobChangeMask kJobChangeDirection = 0x2;
inline constexpr JobChangeMask kJobChangeState = 0x4;
inline constexpr JobChangeMask kJobChangeProgressMode = 0x8;
inline constexpr JobChangeMask kJobChangeDetail = 0x10;
inline constexpr JobChangeMask kJobChangeBytesDone = 0x20;
inline constexpr JobChangeMask kJobChangeBytesTotal = 0x40;
inline constexpr JobChangeMask kJobChangeResultCode = 0x80;
inline constexpr JobChangeMask kJobChangeBytesExpected = 0x100;
inline constexpr JobChangeMask kJobChangeSecure = 0x200;
inline constexpr JobChangeMask kJobChangeAll = -1;

class CJobInfo {
public:
    // Empty texts and buffer, every number zero, null owner, null times.
    CJobInfo() = default;
    CJobInfo(const CJobInfo&) = default;
    CJobInfo& operator=(const CJobInfo& other);
    // The parameter text and the data carry keys and server descriptors:
    // they are wiped before their memory is given back (here, in Reset,
    // SetParams, WipeSecrets and when a copy overwrites them).
    virtual ~CJobInfo();

    // A fresh job: name (empty for null), category, direction and object id as
    // given; Queued; ids, counts, codes and mask 0; detail, parameters and data
    // emptied; no owner; not shown; updated now. The created time stays.
    void Reset(const wchar_t* jobName, JobCategory jobCategory, JobDirection jobDirection, const GUID& objectId);
    // Copies the fields named by the mask from source to target; -1 copies
    // every field (owner and change mask included).
    static void CopyFields(const CJobInfo& source, CJobInfo& target, JobChangeMask mask);
    void CopyFrom(const CJobInfo& other) { CopyFields(other, *this, kJobChangeAll); }
    // Hands the collected change mask to the owner queue and clears it; false
    // without an owner (the mask is kept) or when the queue no longer lists
    // the job.
    bool NotifyOwner();
    // Stores the parameter text (the old one wiped) and marks every field as
    // changed.
    void SetParams(const std::wstring& text);
    // Wipes and empties the parameter text and the data.
    void WipeSecrets();
    // The cancel test the transfer loops ask on every poll; false here.
    virtual bool IsCanceled() const { return false; }

    int32_t job_id = 0;
    GUID object_id = GUID_NULL;
    int32_t sequence = 0;
    JobCategory category = 0;
    JobDirection direction = 0;
    JobState state = 0;
    int32_t result_code = 0;
    int32_t progress_mode = 0; // 0 none, 1 exact, 2 estimate
    uint32_t bytes_done = 0;
    uint32_t bytes_total = 0;
    uint32_t bytes_expected = 0;
    std::wstring name;
    std::wstring detail;
    std::wstring parameters;
    vt::buffer data;
    DateValue created = DateValue::Null();
    int32_t secure = 0;
    bool shown = false;
    DateValue updated = DateValue::Null();
    CJobQueue* owner = nullptr;
    JobChangeMask change_mask = 0;
};
