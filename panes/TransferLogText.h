// The texts and images of the transfer log's rows, from one job of the job
// queue. Only the job's name, direction, figures, state and creation time
// are shown: never its parameters, data or detail (keys and server
// descriptors travel there).
#pragma once

#include <string>

class CJobInfo;

namespace transferlog {

// "Receive" or "Send", followed by " SSL/TLS" for a secure job; empty for
// another direction.
std::wstring DirectionText(const CJobInfo& job);
// The total bytes in kilobytes rounded up, with thousands separators and
// " KB"; empty when the total is 0 (the column then keeps its text).
std::wstring SizeText(const CJobInfo& job);
// The creation time "hh:mm:ss" (each part -1 when the time is not valid).
std::wstring TimeText(const CJobInfo& job);
// By state: "Queued", the progress while running, "Completed", "Failed" or
// "Failed <code>", "Canceled", "Broken", "NotFound", "Skipped <code>",
// "CRC Failed"; empty for any other state.
std::wstring StatusText(const CJobInfo& job);
// A running job's progress: "12.5 %" (in parentheses for an estimate) of the
// total, or of the expected total when the total is unknown; the kilobytes
// moved when both are unknown.
std::wstring ProgressText(const CJobInfo& job);
// The row's image: 0, 2, 4 for an upload queued, running, finished; 1, 3, 5
// for a download; -1 (none) for another direction.
int ImageIndex(const CJobInfo& job);

} // namespace transferlog
