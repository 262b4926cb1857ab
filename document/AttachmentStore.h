// The attachment store: copying a file into the attachment folder of a
// task's file under a new attachment id, and the error box for the result
// codes of the attachment operations.
//
// A stored file lies in its own folder named by the attachment id (see
// AttachmentPaths.h), is read-only, and carries the source file's
// modification and access times; the creation time cannot be set on this
// system and lives only in the record (`fc`).
#pragma once

#include "foundation/base/Guid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTask;
struct AttachmentInfo;

// Result codes of StoreAttachmentFile and of the operations that attach files.
inline constexpr int kAttachOk = 0;
inline constexpr int kAttachTooLarge = 1;       // over the size limit
inline constexpr int kAttachTooMany = 3;        // the task holds kMaxAttachments
inline constexpr int kAttachReadError = 4;      // the source cannot be read (or is a folder)
inline constexpr int kAttachWriteError = 5;     // (in the table only; nothing gives it)
inline constexpr int kAttachFolderError = 6;    // the store folder cannot be made
inline constexpr int kAttachCreateError = 7;    // the stored file cannot be created
inline constexpr int kAttachWriteFailed = 8;    // writing or flushing the stored file failed
inline constexpr int kAttachShortWrite = 9;     // (the writer continues short writes; kept for the table)
inline constexpr int kAttachRecordRefused = 10; // the document refused the new record
inline constexpr int kAttachNoDataFile = 11;    // the task file was never saved
inline constexpr int kAttachNameTooLong = 12;   // the file name is longer than kMaxAttachmentNameBytes
inline constexpr int kAttachLinkRefused = 13;   // a stored file, or a folder on its way, is a link

// The longest file name an attachment may have, in bytes of UTF-8: the name
// becomes a file name in the store, in the working-copy folder and on the
// server, and the store's writer adds a temporary tail of 27 bytes to it
// within the file system's 255.
inline constexpr size_t kMaxAttachmentNameBytes = 200;
// Whether the path's file name is within kMaxAttachmentNameBytes. The places
// where the user names a file to attach refuse a longer one at once.
bool IsAttachmentNameWithinLimit(const std::wstring& path);

// Attachments a task holds at most.
inline constexpr int kMaxAttachments = 255;
// The size limit in whole KiB: a file whose size / 1024 (remainder dropped)
// is greater does not go in.
inline constexpr uint64_t kAttachmentLimitKiB = 102400;
// The largest file that goes in: 104,858,623 bytes.
inline constexpr uint64_t kAttachmentLimitBytes = (kAttachmentLimitKiB + 1) * 1024 - 1;

// Copies the source file into the attachment store of the task's file and
// fills `record`: a new id and key, `ct` now, origin = the given origin (else
// the new id), the source's file name, `fc` (its birth time where the file
// system records one, else its modification time) and `fm` in local time,
// the size's low 32 bits and the SHA-1 of the content. Returns kAttachOk or
// a code above; the working record is copied into `record` in every case.
// `storedPath` (when given) receives the stored file's path once it is known;
// `detail` (when given) receives "(written/size)\n" on kAttachWriteFailed.
//
// The stored file is written to a new file beside it and renamed into place
// without replacing anything, so a failure leaves no partial stored file; a
// source name that is not one plain path component (IsSafeAttachmentName)
// gives kAttachCreateError. errno tells the failure's reason on return.
int StoreAttachmentFile(const CTask* task, const std::wstring& sourcePath, AttachmentInfo& record,
                        const GUID* origin, std::wstring* storedPath, std::wstring* detail);

// StoreAttachmentFile for a file that lies in an attachment store: the
// stored file of another task's attachment at `storedPath`, read as
// OpenStoredAttachmentFile reads it, never through a link. A link on the
// way gives kAttachLinkRefused (errno ELOOP); a stored file that is
// missing gives kAttachReadError with errno ENOENT or ENOTDIR. No origin
// is given; the stored path and the detail are not handed out.
int StoreStoredAttachmentFile(const CTask* task, const std::wstring& storedPath, AttachmentInfo& record);

// Opens the stored file at `storedPath` (an attachment folder, the id's
// folder in it and the file's name, as GetStoredAttachmentPath builds it)
// for reading without following any link inside the store: the attachment
// folder is opened by its path, not followed when it is a link itself, the
// id's folder by its name inside it and the file by its name inside that,
// neither followed when it is a link. Only a regular file of at most
// kAttachmentLimitBytes opens, never blocking on a pipe or device. The
// descriptor, which the caller closes, or -1 with errno: ELOOP when the
// attachment folder, the id's folder or the file is a link; ENOENT or
// ENOTDIR when one of them is missing or no folder; EFBIG when it is too
// large; else the reason. Folders above the attachment folder are the
// task file's own path and are followed as any path is.
int OpenStoredAttachmentFile(const std::wstring& storedPath);
// Reads the whole stored file so into `bytes` (replaced; unchanged on
// failure). False with errno as above.
bool ReadStoredAttachmentFile(const std::wstring& storedPath, std::string& bytes);
// Tells the user that the attachment was not opened because its stored
// file, or a folder on its way in the store, is a link (a warning box
// naming the attachment and the stored path).
void ShowStoredLinkRefusal(const std::wstring& name, const std::wstring& storedPath);
// True when something that is no file lies at `storedPath` (a folder, a
// named pipe, a device, a socket), looked at without opening it and
// without following a link there.
bool IsStoredEntryNoFile(const std::wstring& storedPath);
// Tells the user that the attachment was not opened because what lies at
// its stored place is no file (a warning box naming the attachment and the
// stored path).
void ShowStoredNoFile(const std::wstring& name, const std::wstring& storedPath);

// The text of the attachment error box: "ファイルの添付機能", " - " and the
// code's title part when it has one, "\n\n" and the message. "{ErrorCode}"
// stays for the error box to fill.
std::wstring AttachmentErrorText(int code, const std::wstring& detail, const std::wstring& path);
// Shows AttachmentErrorText in the error box (ShowErrorBox) with errno as the
// system error code.
void ShowAttachmentError(int code, const std::wstring& detail, const std::wstring& path);

// What CopyAttachmentStore did, by attachment name.
struct AttachmentStoreCopy {
    int copied = 0;                    // stored files now whole in the new store
    std::vector<std::wstring> missing; // no stored file in the old store either
    std::vector<std::wstring> failed;  // not copied (errno of the last in `error`)
    std::vector<std::wstring> refused; // not read: a link in the old store
    int error = 0;
};

// Copies the stored file of every attachment of the file node's tasks (the
// node included) from the attachment folder `fromFolder` into `toFolder`
// under the same id and name: read-only, with the stored file's access and
// modification times. This is the store of a file saved under a new name,
// whose records name the same attachments. A file already at its place in
// `toFolder` stays when it holds the same bytes and is replaced otherwise.
// Nothing in `fromFolder` changes; the same folder (also through a link)
// copies nothing. Names that IsSafeAttachmentName refuses have no stored
// file and are passed over. Each stored file is read as
// OpenStoredAttachmentFile reads it: one behind a link (the old store
// folder, its id's folder or the file) is not read and is `refused`.
//
// Every copy is written to a temporary file beside its place and renamed in
// only once a flush of the file system has made its bytes durable, never
// over a file that came there meanwhile: a crash leaves each stored file
// whole or absent. The flushes are shared by many copies, so that the copy
// costs about what its bytes cost. `progress` (when given) hears how many of
// the attachments are done, from 0 to all of them, as the copy goes on.
AttachmentStoreCopy CopyAttachmentStore(CTask* fileNode, const std::wstring& fromFolder,
                                        const std::wstring& toFolder,
                                        const std::function<void(size_t done, size_t total)>& progress = {});

class AttachmentCopy;
// The attachment store as the task operations use it when tasks reach
// another file; installed on every document.
AttachmentCopy& DefaultAttachmentCopy();
