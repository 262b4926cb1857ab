// Waiting for one request of a transfer worker, with the
// request's progress mirrored into the job that the transfer log shows.
#pragma once

#include <cstdint>

class CJobInfo;
class FileTransfer;
struct TransferRequest;

// Submits the request and polls the worker every millisecond until the
// request is no longer pending; returns its final status. While it runs the
// job (may be null) turns Running and takes the worker's byte counts. With
// `watchCancel`, a job cancelled meanwhile withdraws the request from the
// worker (it must not go on writing a file nobody waits for): `cancelled`
// is set and kTransferUnknown comes back; the job's state is the caller's.
int32_t PollTransferRequest(FileTransfer& worker, TransferRequest& request, CJobInfo* job, bool watchCancel,
                            bool& cancelled);

// One turn of that wait, for a requester that must not block: submits the
// request (the first time) or polls it, and mirrors its progress or
// withdraws it as PollTransferRequest does. kTransferPending while the
// request goes on; call again later.
int32_t PollTransferRequestOnce(FileTransfer& worker, TransferRequest& request, CJobInfo* job, bool watchCancel,
                                bool& cancelled);
