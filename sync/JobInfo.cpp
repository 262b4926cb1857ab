/*
 * Holds one job's state and passes its changes to an owner. Reset readies the object for a new
 * job, and SetParams marks everything as changed. NotifyOwner hands the owner the object with the
 * gathered change mask, the kind of mask by which CopyFields picks the fields to copy. The
 * parameters and data count as secrets and are wiped before they are replaced or destroyed.
 */
#include "sync/JobInfo.h"

#include "sync/JobQueue.h"

#include "foundation/text/TextHelpers.h"

CJobInfo::~CJobInfo() { WipeSecrets(); }

CJobInfo& CJobInfo::operator=(const CJobInfo& other)
{
    // Wiping on self-assignment would destroy the very values to be copied.
    if (this != &other) {
        WipeSecrets();
        CopyFields(other, *this, kJobChangeAll);
    }
    return *this;
}

void CJobInfo::WipeSecrets()
{
    WipeText(parameters);
    WipeBuffer(data);
    data.clear();
}

// Leaves `created` as it was. The owner is dropped, so NotifyOwner returns false until one is set
// again.
void CJobInfo::Reset(const wchar_t* jobName, JobCategory jobCategory, JobDirection jobDirection, const GUID& objectId)
{
    name = jobName ? jobName : L"";
    category = jobCategory;
    direction = jobDirection;
    object_id = objectId;
    state = kJobQueued;
    job_id = 0;
    sequence = 0;
    result_code = 0;
    progress_mode = 0;
    bytes_done = 0;
    bytes_total = 0;
    bytes_expected = 0;
    secure = 0;
    change_mask = 0;
    detail.clear();
    WipeSecrets();
    owner = nullptr;
    shown = false;
    updated = DateValue::Now();
}

// Name, ids, parameters, data and owner travel only when the mask equals kJobChangeAll; any other
// mask copies just the fields tested at the end.
void CJobInfo::CopyFields(const CJobInfo& source, CJobInfo& target, JobChangeMask mask)
{
    if (&source == &target)
        return;
    if (mask == kJobChangeAll) {
        // Every field, but the object's own type (the cancel test) stays.
        target.job_id = source.job_id;
        target.object_id = source.object_id;
        target.sequence = source.sequence;
        target.category = source.category;
        target.direction = source.direction;
        target.state = source.state;
        target.result_code = source.result_code;
        target.progress_mode = source.progress_mode;
        target.bytes_done = source.bytes_done;
        target.bytes_total = source.bytes_total;
        target.bytes_expected = source.bytes_expected;
        target.name = source.name;
        target.detail = source.detail;
        if (&target.parameters != &source.parameters) {
            // Assigning alone could free or shorten the old buffers with their contents still in
            // memory.
            target.WipeSecrets();
            target.parameters = source.parameters;
            target.data = source.data;
        }
        target.created = source.created;
        target.secure = source.secure;
        target.shown = source.shown;
        target.updated = source.updated;
        target.owner = source.owner;
        target.change_mask = source.change_mask;
        return;
    }
    if (mask & kJobChangeDirection)
        target.direction = source.direction;
    if (mask & kJobChangeState)
        target.state = source.state;
    if (mask & kJobChangeProgressMode)
        target.progress_mode = source.progress_mode;
    if (mask & kJobChangeDetail)
        target.detail = source.detail;
    if (mask & kJobChangeBytesDone)
        target.bytes_done = source.bytes_done;
    if (mask & kJobChangeBytesTotal)
        target.bytes_total = source.bytes_total;
    if (mask & kJobChangeResultCode)
        target.result_code = source.result_code;
    if (mask & kJobChangeBytesExpected)
        target.bytes_expected = source.bytes_expected;
    if (mask & kJobChangeSecure)
        target.secure = source.secure;
}

bool CJobInfo::NotifyOwner()
{
    if (!owner)
        return false;
    // Cleared before the call, so changes marked while the owner handles this update are kept for
    // the next one. Without an owner the mask stays as it is.
    const JobChangeMask taken = change_mask;
    change_mask = 0;
    return owner->UpdateJob(*this, taken);
}

void CJobInfo::SetParams(const std::wstring& text)
{
    // The text may be this job's own parameters, which a wipe would destroy before the assignment
    // reads them.
    if (&text != &parameters)
        WipeText(parameters);
    parameters = text;
    change_mask = kJobChangeAll;
}
