// The record-level steps of a merge of two task file copies: a task's data
// taken whole, and the per-file deletion maps and access logs joined.
#pragma once

#include "model/OpenFileInfo.h"

class CTask;

// A file's deletion entries are kept this many days and left out when the
// file is read or written after that: a task unchanged for longer may have
// been deleted without an entry that says so.
constexpr double kDeletionKeepDays = 180.0;

// The whole data record of the source, id included; `ms` becomes the larger.
void CopyTaskData(CTask& target, const CTask& source);
// Their deletion entries join ours; the later moment wins.
void MergeDeletions(OpenFileInfo& ours, const OpenFileInfo& theirs);
// Their access-log entries join ours; an entry with a later `mt` replaces ours whole.
void MergeAccessLog(OpenFileInfo& ours, const OpenFileInfo& theirs);
