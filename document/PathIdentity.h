// Whether two paths name the same file on a case-sensitive file system.
#pragma once

#include <string>

// The path made absolute (against the working folder) with "." and ".."
// resolved and repeated "/" joined, without touching the file system.
std::wstring NormalizeAbsolutePath(const std::wstring& path);

// True when both paths name the same file: when both exist, the same device
// and inode (symlinks followed, so another spelling through a link or ".."
// counts as the same file); otherwise the same normalised absolute path.
// Letter case counts. Empty paths name no file.
bool IsSameFilePath(const std::wstring& a, const std::wstring& b);
