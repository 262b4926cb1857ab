// One task file on its way between disk and memory: reading its bytes through
// an open handle into a new file node and per-file record, writing them back,
// and the temporary backup that protects the file while it is rewritten.
#pragma once

#include "foundation/io/Buffer.h"
#include "foundation/io/ByteSink.h"
#include "foundation/io/FileApi.h"

#include "model/OpenFileInfo.h"
#include "model/Task.h"

#include <cstdint>
#include <functional>
#include <string>

// Files of this size or more are refused (reading and writing).
inline constexpr uint32_t kMaxTaskFileBytes = 1u << 30;

// The longest name of a task, in UTF-16 units: what the task list's editor
// of a name takes (a line edit's limit). Parse cuts a longer one there
// (never inside a surrogate pair) and counts it in texts_cut: a name of
// millions of characters would hold the window for every row and page that
// shows it. A comment, shown on one page only, is read whole.
inline constexpr size_t kMaxTaskTextUnits = 32767;

// Why the last Load, Parse, Save or Serialize failed.
enum class TaskFileError {
    None,
    NoHandle,      // the handle was not open
    ReadFailed,    // the read failed or was short
    TooShort,      // fewer than 16 bytes
    TooLarge,      // 1 GB or more
    NotXml,        // the XML layer refused the text (a format error)
    NotTaskFile,   // the root element is not "footprint"
    BadValue,      // a number, flag or list attribute could not be read
    NewerRefused,  // the user declined a file of a newer format
    TooDeep,       // the tree is nested deeper than a file can hold
    WriteFailed,   // the bytes could not be written completely
    ReplacedUnreadable, // the path names another file now, which could not
                        // be opened, locked or read for the merge
    NewerFormat,   // the file is of a newer format (Parse with accept_newer reads it)
};

class TaskMergeDocument; // model/TaskMergeDocument.h

// Thrown by the element readers when a value cannot be read; the file's
// parse catches it and fails.
struct TaskFileReadError {
    TaskFileError code = TaskFileError::BadValue;
};

// How Parse reads.
struct TaskFileParseOptions {
    // A file of a newer format is read as far as it can be understood;
    // without it, such a file fails with NewerFormat.
    bool accept_newer = false;
    // Which reader reads the text: the scanner with the XML layer's document
    // as the fallback (Auto), the document alone (Off) or the scanner alone
    // (Only: NotXml whenever the scanner declines). Off and Only are for
    // comparing the two.
    enum class Scanner { Auto, Off, Only };
    Scanner scanner = Scanner::Auto;
};

class CTaskFile {
public:
    CTaskFile();
    virtual ~CTaskFile();
    CTaskFile(const CTaskFile&) = delete;
    CTaskFile& operator=(const CTaskFile&) = delete;

    // Reads a file's bytes into a new file node and record; on success they
    // replace `root` and `file_info`. Sets format_version. Never asks or
    // tells the user: a text that is no task file's XML fails with NotXml, a
    // newer format with NewerFormat unless the options accept it.
    virtual bool Parse(vt::buffer& buffer, const TaskFileParseOptions& options = {});
    // Produces the file's bytes for `root` and `file_info` and, on success,
    // updates `file_info`; the buffer is replaced only on success.
    virtual bool Serialize(vt::buffer& buffer);
    // The same bytes streamed into the sink in blocks; Save writes through
    // it, and the buffer form above is built on it. On failure the sink may
    // have taken a part of them (the caller discards it) and `file_info` is
    // unchanged.
    virtual bool Serialize(ByteSink& sink);

    // Reads the file through the open handle and parses it. The path (null
    // for none) names the file; this program's stale temporary files beside
    // it are removed (vt::RemoveStaleTemporaryFiles). A format error is
    // shown to the user (unless tells_format_error is cleared: the caller
    // then tells it, from last_error); a newer format is read only when the
    // user agrees (else newer_refused); with `asks_user` false nothing is
    // shown or asked, a newer format is not read, and last_error says why. A
    // UTF-16 file larger than a read block is scanned block by block (when
    // ReadsInBlocks), never held whole unless the scanner leaves it to the
    // XML layer; the result is the one Parse gives for the whole file's
    // bytes.
    bool Load(const wchar_t* path, VornApp::FileHandle& handle);
    // Load's reading of the bytes: Parse, the format message on NotXml, and
    // on NewerFormat the question whether to read it anyway.
    bool ParseAsking(vt::buffer& buffer);

    // Serializes and writes the file. True only when the new bytes are
    // complete and flushed at the path (or, without a path, in the handle's
    // file).
    //
    // With a path (the usual case) the bytes go to a temporary file beside
    // the real file, which is flushed and renamed over it (through a symlink
    // path: beside the link's final target, and the link stays a link). The
    // handle then holds the new file, its exclusive lock included. Stale
    // temporary files of this program in that folder are removed first.
    // What the path names decides the rest:
    // - the handle's file: it is replaced as above;
    // - nothing (the file was deleted or moved away): the file is created;
    // - another file (another program renamed a new file over ours): the
    //   stale handle is never written; see SaveOverReplacedFile, called with
    //   the merge document (SetMergeDocument; a PlainMergeDocument when none).
    // Without a path the bytes overwrite the handle's file in place, flushed.
    //
    // On failure `file_info` is as before the call and `last_error` tells why.
    bool Save(VornApp::FileHandle& handle, bool saveAsCopy, const wchar_t* path);

    // Saves when another program has replaced our file at the path since
    // `handle` was opened on it (the path names another file than the
    // handle's). REQUIRES: the handle is open.
    // 1. Opens the file now at the path for this process alone (one try) and
    //    reads it; 2. merges it into this object's tree and record with
    //    CTaskFileMerger through `document`; 3. writes the merged result over
    //    it as Save does, and moves `handle` onto the new file with its lock
    //    (the lock of the replaced file goes).
    // False when the file at the path cannot be opened, locked or read
    // (ReplacedUnreadable: nothing written, the tree unchanged), or when the
    // write fails (WriteFailed: the file at the path untouched, the tree keeps
    // what the merge brought in). `file_info` is restored on every failure.
    bool SaveOverReplacedFile(VornApp::FileHandle& handle, bool saveAsCopy, const std::wstring& path,
                              TaskMergeDocument& document);

    // The document through which Save merges a replaced file (not owned;
    // null: a PlainMergeDocument).
    void SetMergeDocument(TaskMergeDocument* document) { merge_document_ = document; }
    // Copies the file to "<title>~xxxx.xhc5" beside it (a second name where
    // the file system has them), never over an existing file, after writing
    // the backup's owner record (BackupOwner.h). True when there is no file;
    // false (errno telling why) at once when the copy cannot be written, or
    // when 10 names were taken.
    bool MakeBackup(const wchar_t* path);
    // Forgets the backup, deleting its file and record when asked. A backup
    // that stays keeps its record: it goes at a later open, once this process
    // has ended and the file is whole.
    void DeleteBackup(bool deleteFile);
    // After a refused save: deletes the backup (and its record) when the
    // file at the path is still the very file it was made of (the same
    // inode, size and modification time), so nothing is lost by it; keeps it
    // as DeleteBackup(false) does otherwise.
    void DiscardBackup(const wchar_t* path);
    // Every future modification time (nodes) and deletion time becomes now.
    void ClampFutureTimes();

    void SetContent(const TaskPtr& node, const OpenFileInfo& record);
    TaskPtr GetRoot() const { return root; }

    // The random numbers of the backup names (tests); null puts the real ones
    // back. The wait between attempts is VornApp::WaitBeforeRetry.
    static void SetBackupRandomForTests(std::function<uint32_t()> random);
    // The size of Load's read blocks (0 puts the usual size back; tests).
    static void SetReadBlockBytesForTests(size_t bytes);

    int32_t format_version = 22000;
    bool save_as_copy = false;
    // The bytes of the last Save that wrote in place (without a path); a
    // save that replaces the file streams its bytes and leaves this empty.
    vt::buffer content;
    std::wstring path;
    std::wstring backup_path;
    TaskPtr root;
    OpenFileInfo file_info;
    bool newer_refused = false;
    TaskFileError last_error = TaskFileError::None;
    // Whether Load tells the user of a file it cannot read and asks about a
    // newer format; false for a caller that reports the file itself.
    bool asks_user = true;
    // Whether Load shows the format error itself (when it asks the user).
    bool tells_format_error = true;
    // Whether the last parse's text was read by the scanner (else by the
    // XML layer, or not at all).
    bool scanned = false;
    // How many names of tasks the last successful parse cut to
    // kMaxTaskTextUnits.
    size_t texts_cut = 0;

protected:
    // Whether Load may read the file in blocks past Parse; false for a
    // class whose Parse reads other bytes than a plain task file's.
    virtual bool ReadsInBlocks() const { return true; }

private:
    static size_t ReadBlockBytes();
    // Parse's reading of the file behind the descriptor (`size` bytes when
    // looked at), which starts with FF FE.
    bool ParseDescriptor(int fd, uint64_t size, const TaskFileParseOptions& options);
    // ParseAsking's steps around a parse made by `parse`.
    template <class ParseWith>
    bool AskAround(ParseWith parse);

    // Renews the identity for a copy, stamps the access log, serializes and
    // writes; restores `file_info` from `before` on failure.
    bool SerializeAndWrite(VornApp::FileHandle& handle, bool saveAsCopy, const std::string& target,
                           const OpenFileInfo& before);

    TaskMergeDocument* merge_document_ = nullptr;
    // The file the backup was made of, as it was then.
    struct stat backup_source_ {};
};

// The texts of the two reading messages.
inline constexpr wchar_t kTaskFileFormatMessage[] =
    L"ファイル形式が異なるか破損している為、読込が行なえません。";
inline constexpr wchar_t kTaskFileNewerMessage[] =
    L"対応しているバージョンより、新しいバージョンのデータを読み込もうとしています。\n\n推奨：ソフトウェアのバージョン"
    L"アップを行ってください。\n\nデータを強制的に読込ますか？";
inline constexpr wchar_t kTaskFileNewerCaption[] = L"未知のファイル形式 - Vorn.5 Professional";
