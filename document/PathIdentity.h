// Whether two paths name the same file on a case-sensitive file system.
#pragma once

#include <string>

// The path made absolute (against the working folder), with its longest
// leading part that exists resolved by the file system (links followed, so
// that a ".." after a link leads where the link leads) and the rest
// normalised by its text ("." and ".." taken, repeated "/" joined). Two
// spellings of one file, through a link or not, give one path; another
// file never gives the same.
std::wstring NormalizeAbsolutePath(const std::wstring& path);

// True when both paths name the same file: when both exist, the same device
// and inode (symlinks followed, so another spelling through a link or ".."
// counts as the same file); otherwise the same normalised absolute path.
// Letter case counts. Empty paths name no file.
bool IsSameFilePath(const std::wstring& a, const std::wstring& b);
