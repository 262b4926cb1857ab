// The mobile digest of a task file synchronised through the sync service: the
// file's To-Do tasks (Digest.h) as JSON lines under a header line, enciphered
// with the file's third key and laid out as the digest file
// (MobileDigestFormat.h) that the companion application reads.
//
// An object serves one transfer of one save. Choosing the records and making
// the image work on the UI thread from the open task tree and change nothing.
#pragma once

#include "foundation/io/Buffer.h"
#include "model/OpenFileInfo.h"
#include "sync/Digest.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

class CTask;

class CDigestFile {
public:
    // A digest holds at most this many task lines.
    static constexpr size_t kRecordLimit = 65;

    CDigestFile();
    ~CDigestFile();
    CDigestFile(const CDigestFile&) = delete;
    CDigestFile& operator=(const CDigestFile&) = delete;

    // Appends one record per chosen task of the file (CollectDigestEntries,
    // DigestEntries.h) in their sorted order, with the entry's state and
    // group, and stops after the record that makes the list longer than 64.
    static void CollectDigests(std::vector<boost::shared_ptr<CDigest>>& records, CTask* fileNode);

    // The digest of one open file: record becomes a copy of the given one,
    // the records are those of the file node (none for a null node) and the
    // image holds the enciphered text. False, with the image empty, when the
    // image could not be laid out.
    bool BuildFromTree(const OpenFileInfo& fileRecord, CTask* fileNode);

    // The header line ("fid" the file's base name, "fname" its name, both
    // kept when empty), then a line feed and one JSON object per record; no
    // line feed at the end.
    std::wstring MakeDigestText() const;
    // What is enciphered: the text in UTF-8 followed by one zero byte.
    static std::string MakePlainBytes(const std::wstring& text);
    // The digest's path on the server: the base name and "-mobile.dat",
    // under the folder when there is one (one separator between them), with
    // every backslash turned into "/".
    static std::wstring MakeRemotePath(const std::wstring& folder, const std::wstring& baseName);

    OpenFileInfo record;
    std::vector<boost::shared_ptr<CDigest>> records;
    vt::buffer image; // the digest file's bytes; empty until built
};
