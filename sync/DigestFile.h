// The mobile digest of a task file synchronised through the sync service: the
// file's To-Do tasks (Digest.h) as JSON lines under a header line, enciphered
// with the file's third key and laid out as the digest file
// (MobileDigestFormat.h) that the companion application reads.
//
// An object serves one transfer of one save: constructed, built, used for one
// upload or one download, destroyed. Everything runs on the UI thread:
// Upload and Download block it while they poll the worker every
// millisecond, the Begin/Step/End forms let it go back to its events between
// their turns; the progress and outcome go into the caller's job record,
// handed to its queue (CJobInfo::NotifyOwner). Choosing the records and making the image read
// the open task tree and change nothing.
//
// The digest travels only to the sync service's FTPS server, beside the
// server copy: "<base name>-mobile.dat" in the folder the connection query
// gives. A file kept on an own server gets no digest: its transfers end the
// job as Failed without any transfer. The connection data hold the FTP
// password: the object wipes them when it goes, and they are never traced.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/io/Buffer.h"
#include "model/OpenFileInfo.h"
#include "sync/ConnectInfo.h"
#include "sync/Digest.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CJobInfo;
class CTask;
class FileTransfer;
struct TransferRequest;

class CDigestFile {
public:
    // A digest holds at most this many task lines.
    static constexpr size_t kRecordLimit = 65;
    // The fixed time-out of a digest download, whatever the settings say.
    static constexpr uint32_t kDownloadTimeoutMs = 5000;

    CDigestFile();
    ~CDigestFile();
    CDigestFile(const CDigestFile&) = delete;
    CDigestFile& operator=(const CDigestFile&) = delete;

    // Appends one record per chosen task of the file (CollectDigestEntries,
    // DigestEntries.h, with the groups' today) in their sorted order, with
    // the entry's state and group, and stops after the record that makes the
    // list longer than 64.
    static void CollectDigests(std::vector<boost::shared_ptr<CDigest>>& records, CTask* fileNode,
                               const DateValue& groupToday);

    // The digest of one open file: record becomes a copy of the given one,
    // the records are those of the file node (none for a null node; the
    // groups from `groupToday`) and the image holds the enciphered text.
    // False, with the image empty, when the image could not be laid out.
    bool BuildFromTree(const OpenFileInfo& fileRecord, CTask* fileNode, const DateValue& groupToday);

    // The digest of the file node's tasks (none for a null node), built only
    // when the record's server descriptor, deciphered with the descriptor key
    // of the service settings in force, names the sync service (field 8
    // exactly "A"): the connection id becomes field 9. Otherwise (an own
    // server, no descriptor, no key) the connection id and the image stay
    // empty. True when the image was built. The caller finds the file node
    // (the open file that carries the record's file id) and today.
    bool Build(const OpenFileInfo& fileRecord, CTask* fileNode, const DateValue& groupToday);

    // The connection data of the sync service's connection id through the
    // connection query (its cached answer, not renewed), the label and both
    // paths. True at once, changing nothing, when the host is already set.
    // False, with the host empty, when there is no connection id (the file is
    // not kept through the sync service; the job ends Failed), when the query
    // fails (the job ends Failed with the query's code), when its answer has
    // no host (Failed with kConnectInfoBadReply) or when the one-time folder
    // cannot be made (Failed).
    bool ResolveConnection(CJobInfo* job);
    // Writes the image to the one-time folder and uploads it over FTPS on the
    // worker (time-out [Network] "Timeout", 0 none), mirroring the progress
    // into the job (its cancellation is not looked at); the local file is
    // deleted afterwards. True exactly when the worker reported success; the
    // job ends Completed, or Failed with the transfer status as result code.
    // Without a file id, an image, a service connection or a writable local
    // file nothing is transferred and the job ends Failed.
    bool Upload(CJobInfo* job, FileTransfer& worker);
    // Downloads the digest on the server into the one-time folder over FTPS
    // (time-out kDownloadTimeoutMs), where it stays; the bytes are not read.
    // True when the worker reported success and the file can be opened. The
    // job ends Completed, Canceled (cancelled while waiting: the request is
    // withdrawn from the worker), NotFound (status 5), Skipped (6 and 7) or
    // Failed, with the status as result code. Without a file id or a service
    // connection nothing is transferred and the job ends Failed.
    bool Download(CJobInfo* job, FileTransfer& worker);
    // The same two transfers for a requester that must not block (the UI
    // thread returns to its events between the turns): Begin* does what
    // comes before the transfer, the connection query on a thread of its
    // own when the host is not known yet, and answers false when the job
    // has ended already (as Upload or Download would have ended it);
    // StepTransfer takes the query's answer or polls the worker once, true
    // while the transfer goes on; EndTransfer does what follows and answers
    // what Upload or Download answers. An EndTransfer before the end gives
    // the transfer up: the request is withdrawn and the job ends Canceled
    // (download) or Failed (upload).
    bool BeginDownload(CJobInfo* job, FileTransfer& worker);
    bool BeginUpload(CJobInfo* job, FileTransfer& worker);
    bool StepTransfer();
    bool EndTransfer();

    // The header line ("fid" the file's base name, "fname" its name, both
    // kept when empty), then a line feed and one JSON object per record; no
    // line feed at the end.
    std::wstring MakeDigestText() const;
    // What is enciphered: the text in UTF-8 followed by one zero byte.
    static std::string MakePlainBytes(const std::wstring& text);
    // The digest's path on the server, beside the server copy: the base name
    // and "-mobile.dat", under the folder when there is one (its trailing
    // separators of either kind dropped, then one "/"), with every backslash
    // turned into "/".
    static std::wstring MakeRemotePath(const std::wstring& folder, const std::wstring& baseName);

    OpenFileInfo record;
    std::vector<boost::shared_ptr<CDigest>> records;
    std::wstring service_id; // the sync service's connection id; empty for an own server
    vt::buffer image;        // the digest file's bytes; empty until built
    std::wstring label;      // the file's title and "(モバイル)": the transfer's display text
    std::wstring host;
    std::wstring user;
    std::wstring password;
    std::wstring folder;
    bool passive = false;
    int32_t port = 0;
    std::wstring local_path;  // the one-time folder, the base name and ".dat"
    std::wstring remote_path; // MakeRemotePath of the folder and the base name

private:
    // Ends the job as Failed with the result code when it has not ended yet.
    static void FailJob(CJobInfo* job, int32_t resultCode);
    // ResolveConnection after the query's answer.
    bool TakeConnection(CJobInfo* job, ConnectInfoResult code, ConnectInfo& info);
    // The transfer that a Begin* started (DigestFileTransfer.cpp).
    struct Pending;
    bool BeginTransfer(CJobInfo* job, FileTransfer& worker, bool download);
    // With the connection known: the upload's local file and the request
    // (false: the job has ended).
    bool LaunchTransfer();
    std::unique_ptr<Pending> pending_;
};
