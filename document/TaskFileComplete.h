// The completeness test of a written task file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace VornApp {

// True when the file ends as a task file ends: UTF-16LE (with its byte-order
// mark) with "</footprint>" within its last 32 bytes, or narrow text with it
// within the last 16 bytes. Files under 32 bytes are incomplete. An
// unreadable file is read again after 500 ms, 10 reads at most; false when
// none succeeds. The wait is
// VornApp::WaitBeforeRetry.
bool IsTaskFileComplete(const std::wstring& path);

// Replaces the whole test (null puts the real one back); tests of the
// callers' handling of an incomplete file.
void SetCompleteCheckForTests(std::function<bool(const std::wstring& path)> check);

} // namespace VornApp
