/*
 * Exercises the task file that lives on a server: reading its wrapped copy, working out the
 * connection from a descriptor, and moving it to and from loopback FTP and HTTPS servers. The
 * parse tests wrap serialized XML with the file's own keys and damage it in many ways. The
 * transfer tests give a CTaskFtpFile the record of a source file plus a descriptor, let it run on
 * a worker and then read the job's state from the queue. A reader needs that record before it
 * starts, since keys, descriptor and remote name come from it. The service fixture adds a step in
 * which the host is first asked from an HTTPS service.
 */
#include "sync/TaskFtpFile.h"

#include "foundation/app/UiServices.h"
#include "foundation/io/FileApi.h"
#include "sync/ConnectInfo.h"
#include "sync/JobInfo.h"
#include "sync/JobQueue.h"
#include "sync/SyncLayer.h"
#include "sync/TransferRequest.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace testsupport;

// The server copy of the bytes as an upload makes it.
vt::buffer Wrap(const vt::buffer& plain, const OpenFileInfo& record)
{
    // Works on a copy, because each wrap replaces the buffer it is given and the tests reuse the
    // plain bytes.
    vt::buffer data(plain);
    vt::buffer rc5;
    rc5.write(record.key0.bytes, 64);
    // The Blowfish key begins with the RC5 key: the 64 bytes of key0 are copied and key1 is
    // written behind them, 128 bytes in all.
    vt::buffer blowfish(rc5);
    blowfish.write(record.key1.bytes, 64);
    // The chain stops at the first wrap that fails, so a later layer is not put around a half-made
    // copy.
    EXPECT_TRUE(WrapLayerPlain(data) && WrapLayerZlib(data) && WrapLayerRc5(rc5, data) &&
                WrapLayerBlowfish(blowfish, data));
    return data;
}

// Reads the bytes low one first, as the layer headers store them. Each byte is widened before its
// shift, so the top one does not run into a sign bit.
uint32_t ReadLe32At(const vt::buffer& bytes, size_t at)
{
    const uint8_t* p = bytes.data() + at;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

vt::buffer Serialized(CTaskFile& file)
{
    vt::buffer bytes;
    EXPECT_TRUE(file.Serialize(bytes));
    return bytes;
}

// ---- reading a server copy ---------------------------------------------------

class TaskFtpFileParseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three named tasks are enough to tell by NamesBelow whether the whole tree came back.
        source_ = MakeTaskFile({L"alpha", L"beta", L"gamma"}, L"/home/u/plan.xhc5");
        plain_ = Serialized(*source_);
    }
    // A reader that holds the file's keys, as the save gives it the record.
    bool Read(vt::buffer bytes, CTaskFtpFile& reader)
    {
        // The copy does not bring its keys along, so the reader must hold the record before it
        // parses. The bytes come by value, which lets a test pass the same copy again and again.
        reader.file_info = source_->file_info;
        return reader.Parse(bytes);
    }

    // The source file owns the keys and id that readers borrow; plain_ is its serialized form, the
    // input of the wraps.
    std::unique_ptr<CTaskFile> source_;
    vt::buffer plain_;
};

TEST_F(TaskFtpFileParseTest, WrappedCopyReadsBackWithItsTasks)
{
    CTaskFtpFile reader;
    ASSERT_TRUE(Read(Wrap(plain_, source_->file_info), reader));
    EXPECT_EQ(NamesBelow(reader.root.get()), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
    EXPECT_EQ(reader.file_info.id, source_->file_info.id);
}

// The salt has a fixed size, so two wraps of one file are equally long and differ in content only.
TEST_F(TaskFtpFileParseTest, TwoWrapsDifferAndBothRead)
{
    const vt::buffer first = Wrap(plain_, source_->file_info);
    const vt::buffer second = Wrap(plain_, source_->file_info);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first.to_string(), second.to_string());
    CTaskFtpFile a;
    CTaskFtpFile b;
    EXPECT_TRUE(Read(first, a));
    EXPECT_TRUE(Read(second, b));
}

// Copies that lack outer kinds read: each step passes over a layer of
// another kind.
TEST_F(TaskFtpFileParseTest, PartialCopiesRead)
{
    struct Case {
        const char* name;
        bool zlib;
    } cases[] = {{"plain only", false}, {"plain in compressed", true}};
    for (const Case& c : cases) {
        // No key is involved in these copies: the two enciphered kinds are missing, and the
        // reader's attempts to take them off must leave the data intact.
        vt::buffer data(plain_);
        ASSERT_TRUE(WrapLayerPlain(data));
        if (c.zlib) {
            ASSERT_TRUE(WrapLayerZlib(data));
        }
        CTaskFtpFile reader;
        EXPECT_TRUE(Read(data, reader)) << c.name;
        EXPECT_EQ(NamesBelow(reader.root.get()).size(), 3u) << c.name;
    }
}

TEST_F(TaskFtpFileParseTest, CopiesThatAreNotServerCopiesFail)
{
    vt::buffer otherKeys;
    {
        // The same XML is wrapped with the keys of another file, so nothing but the keys can make
        // this copy fail.
        auto other = MakeTaskFile({L"x"}, L"");
        otherKeys = Wrap(plain_, other->file_info);
    }
    struct Case {
        const char* name;
        vt::buffer bytes;
    } cases[] = {
        {"the bare XML", plain_},
        {"another file's keys", otherKeys},
        {"empty", vt::buffer()},
        {"23 bytes", vt::buffer()},
    };
    // One byte less than a layer header. The index is tied to the table above, where the last row
    // leaves its buffer empty for this line.
    cases[3].bytes.resize(23);
    for (Case& c : cases) {
        CTaskFtpFile reader;
        EXPECT_FALSE(Read(c.bytes, reader)) << c.name;
        // The bare XML is refused as well: without the plain layer there is no check value to read
        // it by. A failed reading must also leave no tree behind.
        EXPECT_EQ(reader.last_error, TaskFileError::ReadFailed) << c.name;
        EXPECT_EQ(reader.root, nullptr) << c.name;
    }
}

// The parse leaves the caller's bytes as they were: Load's second reading
// (after the newer-format question) starts from the same server copy.
TEST_F(TaskFtpFileParseTest, ParseLeavesTheBytesForASecondReading)
{
    vt::buffer bytes = Wrap(plain_, source_->file_info);
    const std::string before = bytes.to_string();
    // Parse is called directly here. Read takes its bytes by value and would hide a change made to
    // the caller's buffer.
    CTaskFtpFile reader;
    reader.file_info = source_->file_info;
    ASSERT_TRUE(reader.Parse(bytes));
    EXPECT_EQ(bytes.to_string(), before);
    EXPECT_TRUE(reader.Parse(bytes));
}

// A copy of a newer format is read when the user agrees (Load asks, then
// reads the same bytes again) and refused when the user declines.
TEST_F(TaskFtpFileParseTest, NewerFormatCopyIsReadOnlyWhenTheUserAgrees)
{
    std::string bytes = plain_.to_string();
    // The version is raised in the XML before wrapping, so that the layers and their check values
    // are valid and the format is the only thing in question.
    ASSERT_TRUE(ClaimNewerFormat(bytes));
    vt::buffer newer;
    newer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const vt::buffer copy = Wrap(newer, source_->file_info);
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        FakeUiServices ui;
        ui.answer = answer;
        ScopedUiServices scope(ui);
        CTaskFtpFile reader;
        reader.file_info = source_->file_info;
        // A fresh copy per answer keeps the second round independent of what the first did to its
        // buffer.
        vt::buffer data(copy);
        const bool read = reader.ParseAsking(data);
        EXPECT_EQ(read, answer == MsgAnswer::Yes);
        // The flag tells a refusal by the user from a copy that could not be read.
        EXPECT_EQ(reader.newer_refused, answer != MsgAnswer::Yes);
        // One question per reading: the second parse after a Yes must not ask again.
        EXPECT_EQ(ui.boxes.size(), 1u);
        if (read) {
            EXPECT_EQ(NamesBelow(reader.root.get()), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
        }
    }
}

// Every byte of the outer layer's header, salt and enciphered payload is
// covered by a check: any change makes the reading fail.
TEST_F(TaskFtpFileParseTest, AnyChangedByteOfTheEncipheredLayerFails)
{
    const vt::buffer copy = Wrap(plain_, source_->file_info);
    // The length field at 16 counts the enciphered bytes. With 24 for the header and 16 for the
    // salt in front, it gives the end of what the checks cover; only padding follows.
    uint32_t inner = 0;
    std::memcpy(&inner, copy.data() + 16, 4);
    const uint32_t covered = kSyncLayerHeaderSize + kSyncLayerSaltSize + inner;
    ASSERT_LE(covered, copy.size());
    std::mt19937 random(20240510);
    std::uniform_int_distribution<uint32_t> bit(0, 7);
    // Every header and salt byte, and a spread of payload bytes.
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < kSyncLayerHeaderSize + kSyncLayerSaltSize; ++i)
        offsets.push_back(i);
    // A step of 37 moves the offset by 5 within an 8-byte block each time, so the samples fall on
    // different places of the blocks: 40, 77, 114 and so on.
    for (uint32_t i = kSyncLayerHeaderSize + kSyncLayerSaltSize; i < covered; i += 37)
        offsets.push_back(i);
    // The last payload byte is added by hand, as the stride may jump over it.
    offsets.push_back(covered - 1);
    for (uint32_t offset : offsets) {
        vt::buffer damaged(copy);
        // A single bit is turned, the smallest change there is, and each offset starts from the
        // undamaged copy.
        damaged.data()[offset] ^= static_cast<uint8_t>(1u << bit(random));
        CTaskFtpFile reader;
        EXPECT_FALSE(Read(damaged, reader)) << "offset " << offset;
    }
}

// Mutated server copies (every truncation, random flips and runs of random
// bytes) never crash the reader; what reads is the original file.
TEST_F(TaskFtpFileParseTest, MutatedCopiesFailOrReadTheOriginal)
{
    const vt::buffer copy = Wrap(plain_, source_->file_info);
    // The outer layer's header, salt and enciphered bytes; after them come
    // only the zero bytes of the padding, which no check covers, so a cut
    // inside the padding still holds the whole copy.
    const uint32_t contentEnd = kSyncLayerHeaderSize + kSyncLayerSaltSize + ReadLe32At(copy, 16);
    ASSERT_LT(contentEnd, copy.size());
    // Tries each length below 256, where header and salt lie, and each thirteenth after that. The
    // full size is left out, since it would be no cut.
    for (uint32_t length = 0; length < copy.size(); length += (length < 256 ? 1 : 13)) {
        vt::buffer cut;
        if (length)
            cut.write(copy.data(), length);
        CTaskFtpFile reader;
        // The end itself belongs to the failing side: an enciphered layer needs at least one byte
        // behind its payload.
        if (length <= contentEnd) {
            EXPECT_FALSE(Read(cut, reader)) << "length " << length;
        } else if (Read(cut, reader)) {
            EXPECT_EQ(NamesBelow(reader.root.get()), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}))
                << "length " << length;
        }
    }
    std::mt19937 random(77);
    for (int round = 0; round < 2000; ++round) {
        vt::buffer damaged(copy);
        std::uniform_int_distribution<uint32_t> at(0, damaged.size() - 1);
        // One to four bytes are changed per round. The value XORed in is never 0, so each step
        // alters its byte.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i)
            damaged.data()[at(random)] ^= static_cast<uint8_t>(1 + random() % 255);
        CTaskFtpFile reader;
        // A damaged copy may still read when the changes fell into the padding. The test then
        // demands the original names, so a reading with altered content is what it would catch.
        if (Read(damaged, reader)) {
            EXPECT_EQ(NamesBelow(reader.root.get()), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}))
                << "round " << round;
        }
    }
}

// ---- connection settings -----------------------------------------------------

class TaskFtpFileConnectionTest : public ::testing::Test {
protected:
    // The scope is built from profile_, so profile_ has to be declared before it; it is then also
    // destroyed after it. The one-time folder is set with its trailing slash, because file names
    // are appended to it directly.
    TaskFtpFileConnectionTest() : host_scope_(profile_)
    {
        folders::SetOneTimeFolder(WidePath(once_.file("OneTime")) + L"/");
    }
    // The folder setting is global and points into this fixture's temporary directory, so it is
    // taken back before the directory goes.
    ~TaskFtpFileConnectionTest() override { folders::Reset(); }

    // A reader of a file with a path and the given descriptor.
    void Prepare(CTaskFtpFile& file, const std::wstring& descriptor)
    {
        // The path matters to the tests: the label shown for the connection is its name without
        // folder and ending, "Plan A".
        auto source = MakeTaskFile({}, L"/home/u/Plan A.xhc5");
        file.file_info = source->file_info;
        file.file_info.server = descriptor;
    }

    // Supplies descriptors enciphered with the key of the settings it puts in force, so
    // LoadConnection can decipher them.
    ScopedServiceSettings settings_;
    ProfileModelHost profile_;
    ScopedModelHost host_scope_;
    TempDir once_;
};

TEST_F(TaskFtpFileConnectionTest, OwnServerFieldsFillTheConnection)
{
    // The values are picked to be awkward. The comma in the password must not split the field,
    // "2121x" must give the port 2121 from its leading digits, and the backslash in the folder
    // must become a slash in the remote path.
    DescriptorFields fields;
    fields.host = L"ftp.example.net";
    fields.user = L"u";
    fields.password = L"p,w";
    fields.port = L"2121x";
    fields.folder = L"sub\\dir";
    fields.passive = L"1";
    fields.ftps = L"0";
    CTaskFtpFile file;
    Prepare(file, settings_.Descriptor(fields));
    file.LoadConnection();
    EXPECT_EQ(file.host, L"ftp.example.net");
    EXPECT_EQ(file.user, L"u");
    EXPECT_EQ(file.password, L"p,w");
    EXPECT_EQ(file.port, 2121);
    EXPECT_TRUE(file.passive);
    EXPECT_EQ(file.ftps, 0);
    // An empty service id marks a connection to the user's own server, with no service to ask.
    EXPECT_TRUE(file.service_id.empty());
    // Both the remote and the local name come from the attachment folder name of the record, so
    // upload and download meet at the same file.
    const std::wstring base = file.file_info.GetAttachmentFolder();
    EXPECT_EQ(file.remote_path, L"sub/dir/" + base + L".dat");
    EXPECT_EQ(file.local_temp_path, WidePath(once_.file("OneTime")) + L"/" + base + L".dat");
    EXPECT_EQ(file.label, L"Plan A");
}

// The two switches are read by different rules. For ftps an empty text or "0" means off and the
// other texts here, "yes" included, mean on; for passive "1" turns it on while "true" does not.
TEST_F(TaskFtpFileConnectionTest, FtpsSwitchAndPassiveFlag)
{
    struct Case {
        const wchar_t* ftps;
        const wchar_t* passive;
        int32_t wantFtps;
        bool wantPassive;
    } cases[] = {{L"", L"", 0, false}, {L"0", L"0", 0, false}, {L"1", L"1", 1, true}, {L"yes", L"true", 1, false}};
    for (const Case& c : cases) {
        DescriptorFields fields;
        fields.host = L"h";
        fields.ftps = c.ftps;
        fields.passive = c.passive;
        CTaskFtpFile file;
        Prepare(file, settings_.Descriptor(fields));
        file.LoadConnection();
        EXPECT_EQ(file.ftps, c.wantFtps) << static_cast<const void*>(c.ftps);
        EXPECT_EQ(file.passive, c.wantPassive);
    }
}

TEST_F(TaskFtpFileConnectionTest, RemotePathFromTheFolder)
{
    struct Case {
        const wchar_t* folder;
        const wchar_t* prefix;
    } cases[] = {
        {L"", L""},
        {L"dir", L"dir/"},
        {L"dir\\", L"dir/"},
        {L"a\\b\\c", L"a/b/c/"},
        // A trailing "/" names the same folder: no doubled separator.
        {L"dir/", L"dir/"},
        {L"/", L"/"},
    };
    for (const Case& c : cases) {
        CTaskFtpFile file;
        Prepare(file, L"");
        // The folder is set by hand after an empty descriptor, so that MakeRemotePath is tested
        // without LoadConnection.
        file.folder = c.folder;
        file.MakeRemotePath();
        // A folder gets exactly one slash behind it, whichever kind it ended in, and an empty
        // folder gets none. The lone "/" stays as it is.
        EXPECT_EQ(file.remote_path, std::wstring(c.prefix) + file.file_info.GetAttachmentFolder() + L".dat")
            << c.folder;
    }
}

TEST_F(TaskFtpFileConnectionTest, TrialServerStandsInForAMissingDescriptor)
{
    DescriptorFields fields;
    fields.host = L"trial.example.net";
    // The profile's entry holds a descriptor of the same enciphered form as a file's own, and it
    // is used when the file's server field is empty.
    profile_.values[{L"File", L"TrialServer"}] = settings_.Descriptor(fields);
    CTaskFtpFile file;
    Prepare(file, L"");
    file.LoadConnection();
    EXPECT_EQ(file.host, L"trial.example.net");

    // The file's own descriptor wins.
    fields.host = L"own.example.net";
    // The trial entry is still in the profile at this point, so the second file shows which of the
    // two has priority.
    CTaskFtpFile own;
    Prepare(own, settings_.Descriptor(fields));
    own.LoadConnection();
    EXPECT_EQ(own.host, L"own.example.net");
}

TEST_F(TaskFtpFileConnectionTest, ShortOrForeignDescriptorsGiveNoConnection)
{
    DescriptorFields fields;
    fields.host = L"h";
    // A well-formed line, but enciphered with a key that is not the one in force.
    const std::wstring foreign = EncipherFieldLine(fields.Fields(), ServerCopyKey(0x99));
    for (const std::wstring& text : {std::wstring(L"abcdefg"), foreign}) {
        CTaskFtpFile file;
        Prepare(file, text);
        file.LoadConnection();
        // Only the true host is ruled out. Deciphering with the wrong key may leave some other
        // text, and the test does not fix what that is.
        EXPECT_NE(file.host, L"h") << text;
        EXPECT_TRUE(file.service_id.empty());
    }
}

// A service connection keeps the connection data an earlier resolve found;
// field 8 "A" with an empty id has neither host nor id.
TEST_F(TaskFtpFileConnectionTest, ServiceConnectionKeepsResolvedData)
{
    DescriptorFields fields;
    // The host is filled in to show that it is not taken: with "A" in the service field, the id
    // counts and the host waits for the service's answer.
    fields.host = L"ignored";
    fields.service = L"A";
    fields.connection_id = L"conn-1";
    fields.ftps = L"0";
    CTaskFtpFile file;
    Prepare(file, settings_.Descriptor(fields));
    file.LoadConnection();
    EXPECT_EQ(file.service_id, L"conn-1");
    // The descriptor says "0", yet a service connection is set to FTPS all the same.
    EXPECT_EQ(file.ftps, 1);
    EXPECT_TRUE(file.host.empty());
    // Stands for the host that an earlier answer of the service filled in. A second LoadConnection
    // must not clear it.
    file.host = L"resolved";
    file.LoadConnection();
    EXPECT_EQ(file.host, L"resolved");

    fields.connection_id.clear();
    CTaskFtpFile noId;
    Prepare(noId, settings_.Descriptor(fields));
    noId.LoadConnection();
    EXPECT_TRUE(noId.service_id.empty());
    EXPECT_TRUE(noId.host.empty());
}

// A missing entry gives the default of 20000 ms, while an empty or non-numeric one gives 0.
// Leading digits count, so "250ms" is 250, and a number too large for 32 bits ends at UINT32_MAX
// instead of wrapping.
TEST_F(TaskFtpFileConnectionTest, TimeoutSetting)
{
    struct Case {
        const wchar_t* text;
        uint32_t ms;
    } cases[] = {{nullptr, 20000}, {L"", 0}, {L"1500", 1500}, {L"250ms", 250}, {L"x", 0}, {L"99999999999", UINT32_MAX}};
    for (const Case& c : cases) {
        // A null text stands for an entry that is absent, which is not the same as an empty one.
        // It is erased because the rows share one profile.
        if (c.text)
            profile_.values[{L"Network", L"Timeout"}] = c.text;
        else
            profile_.values.erase({L"Network", L"Timeout"});
        EXPECT_EQ(CTaskFtpFile::ReadTimeout(), c.ms) << (c.text ? "text" : "missing");
    }
}

// ---- transfers against the loopback servers ------------------------------------

// A job whose cancel test the test switches.
class SwitchableJob : public CJobInfo {
public:
    bool IsCanceled() const override { return cancel; }
    // Atomic, because a second thread sets it while the transfer polls IsCanceled.
    std::atomic<bool> cancel{false};
};

class TaskFtpFileTransferTest : public ::testing::Test {
protected:
    TaskFtpFileTransferTest() : host_scope_(profile_)
    {
        folders::SetOneTimeFolder(WidePath(once_.file("OneTime")) + L"/");
    }
    ~TaskFtpFileTransferTest() override { folders::Reset(); }

    void SetUp() override
    {
        // Without a running worker the transfers have nobody to carry them out, so the test stops
        // here.
        ASSERT_TRUE(worker_.started());
        source_ = MakeTaskFile({L"one", L"two"}, L"/home/u/plan.xhc5");
    }

    bool StartFtp(FtpTestServer::Options options = {})
    {
        // Options that leave TLS unset are turned into a trusted FTPS server. A server without TLS
        // can therefore not be asked for through this helper.
        if (options.tls == FtpTestServer::Tls::None)
            options.tls = FtpTestServer::Tls::Trusted;
        return ftp_.Start(options);
    }

    // A job of the queue, as the save makes it.
    void Queue(CJobInfo& job, JobDirection direction)
    {
        // Reset fills in the job before it is queued. The queue is where the states checked later
        // are found, under the job's id.
        job.Reset(L"plan", kJobCategorySync, direction, source_->file_info.id);
        queue_.AddOrder(job);
    }
    // Asks the queue and not the job object, so a test sees the state that was published to other
    // users of the queue.
    JobState QueuedState(const CJobInfo& job) { return queue_.GetJobState(job.job_id); }

    // Uploads the source file with the descriptor; true on success.
    bool UploadSource(const std::wstring& descriptor, CJobInfo* job = nullptr)
    {
        // The uploader is a fresh object: it takes the record for keys and names, the descriptor
        // for the connection, and the serialized XML as its content. The job may be null for tests
        // that need only the file on the server.
        CTaskFtpFile up;
        up.file_info = source_->file_info;
        up.file_info.server = descriptor;
        up.content = Serialized(*source_);
        return up.Upload(job, worker_.get());
    }
    std::string RemoteFile() const
    {
        // The path of the copy when the descriptor names no folder. It follows source_, so it
        // changes when a test replaces the source file.
        return ftp_.file(Utf8FromWide(source_->file_info.GetAttachmentFolder()) + ".dat");
    }

    ScopedServiceSettings settings_;
    ProfileModelHost profile_;
    ScopedModelHost host_scope_;
    TempDir once_;
    TestWorker worker_;
    FtpTestServer ftp_;
    CJobQueue queue_;
    std::unique_ptr<CTaskFile> source_;
};

TEST_F(TaskFtpFileTransferTest, UploadThenDownloadThroughFtps)
{
    ASSERT_TRUE(StartFtp()) << ftp_.error();
    const std::wstring descriptor = settings_.Descriptor(OwnServerFields(ftp_));
    CJobInfo up;
    Queue(up, kJobUpload);
    ASSERT_TRUE(UploadSource(descriptor, &up));
    EXPECT_EQ(QueuedState(up), kJobCompleted);
    EXPECT_EQ(up.secure, 1);
    EXPECT_GT(up.bytes_done, 0u);
    // At the end the counters must meet, or a progress display would stay short of its end.
    EXPECT_EQ(up.bytes_done, up.bytes_total);
    ASSERT_TRUE(Exists(RemoteFile()));
    // The copy on the server is the wrapped file, never the plain XML.
    EXPECT_EQ(ReadFile(RemoteFile()).find("footprint"), std::string::npos);

    CJobInfo down;
    Queue(down, kJobDownload);
    CTaskFtpFile copy;
    // The downloading object starts from the record alone and has no tree, so the names below can
    // only come from the server's copy.
    copy.file_info = source_->file_info;
    copy.file_info.server = descriptor;
    ASSERT_TRUE(copy.Download(&down, worker_.get()));
    EXPECT_EQ(NamesBelow(copy.root.get()), (std::vector<std::wstring>{L"one", L"two"}));
    EXPECT_EQ(QueuedState(down), kJobCompleted);
    EXPECT_EQ(down.bytes_done, ReadFile(RemoteFile()).size());
    // The downloaded copy stays in the one-time folder; the upload's went.
    EXPECT_TRUE(Exists(Utf8FromWide(copy.local_temp_path)));
}

// The listing of the copy's folder names what lies beside the copy (each
// name once, without its folder), in a folder of the server as at its top,
// and leaves nothing in the one-time folder; a server that cannot be
// reached lists nothing.
TEST_F(TaskFtpFileTransferTest, TheListingNamesTheFilesBesideTheCopy)
{
    ASSERT_TRUE(StartFtp()) << ftp_.error();
    struct Case {
        const char* what;
        std::wstring folder;
        std::string place; // the served folder's path of the files
    };
    const Case cases[] = {
        {"top", L"", ""},
        {"folder", L"sync", "sync/"},
    };
    // mkdir's result is not checked, because the top case names a folder that exists already.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::mkdir(ftp_.file(c.place).c_str(), 0700);
        const std::wstring descriptor = settings_.Descriptor(OwnServerFields(ftp_, c.folder));
        // The copy is uploaded first, so the listing has to name it next to the second file.
        ASSERT_TRUE(UploadSource(descriptor));
        const std::string beside = Utf8FromWide(source_->file_info.GetAttachmentFolder()) + "-one.bin";
        WriteFile(ftp_.file(c.place + beside), "enciphered");
        CTaskFtpFile listing;
        listing.file_info = source_->file_info;
        listing.file_info.server = descriptor;
        // A listing runs in three parts: BeginListing hands the request to the worker,
        // StepTransfer is polled while it returns true, and EndListing collects the names and
        // clears up the local file.
        ASSERT_TRUE(listing.BeginListing(worker_.get()));
        while (listing.StepTransfer())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::wstring> names;
        ASSERT_TRUE(listing.EndListing(names));
        // The order of a listing is the server's affair, so it is sorted before comparing. "-"
        // sorts before ".", which puts the "-one.bin" name first.
        std::sort(names.begin(), names.end());
        const std::vector<std::wstring> expected = {
            source_->file_info.GetAttachmentFolder() + L"-one.bin",
            source_->file_info.GetAttachmentFolder() + L".dat",
        };
        EXPECT_EQ(names, expected);
        std::error_code ec;
        // With an error code given, a folder that cannot be opened yields the end iterator. A
        // one-time folder that was never made thus counts as empty.
        const auto left = std::distance(std::filesystem::directory_iterator(once_.file("OneTime"), ec),
                                        std::filesystem::directory_iterator());
        EXPECT_EQ(left, 0) << "the listing's file stays behind";
    }

    CTaskFtpFile unreachable;
    unreachable.file_info = source_->file_info;
    DescriptorFields fields = OwnServerFields(ftp_);
    // The fields are taken before the server stops, so the descriptor names an address where
    // nothing answers any more.
    ftp_.Stop();
    unreachable.file_info.server = settings_.Descriptor(fields);
    // The list starts with an entry, to show that a failed EndListing empties it and does not hand
    // back stale names.
    std::vector<std::wstring> names{L"left over"};
    // The failure may appear at the start or while polling. EndListing is called in either case
    // and has to report it.
    if (unreachable.BeginListing(worker_.get()))
        while (unreachable.StepTransfer())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(unreachable.EndListing(names));
    EXPECT_TRUE(names.empty());
}

// Two listings of one file at once (a save's and the next save's) each
// give the names; neither reads nor removes the other's file.
TEST_F(TaskFtpFileTransferTest, TwoListingsOfOneFileAtOnceBothNameTheFiles)
{
    ASSERT_TRUE(StartFtp()) << ftp_.error();
    const std::wstring descriptor = settings_.Descriptor(OwnServerFields(ftp_));
    ASSERT_TRUE(UploadSource(descriptor));
    CTaskFtpFile listings[2];
    for (CTaskFtpFile& listing : listings) {
        listing.file_info = source_->file_info;
        listing.file_info.server = descriptor;
        ASSERT_TRUE(listing.BeginListing(worker_.get()));
    }
    // Both listings are begun before either is polled, so their local files exist side by side.
    for (bool running = true; running;) {
        running = false;
        // StepTransfer stands left of the ||. The other way round, a first listing still running
        // would short-circuit the expression and the second would not be stepped in that round.
        for (CTaskFtpFile& listing : listings)
            running = listing.StepTransfer() || running;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (CTaskFtpFile& listing : listings) {
        std::vector<std::wstring> names;
        // Ending the first listing removes its local file while the second is yet to be read, so a
        // shared file name would show here.
        EXPECT_TRUE(listing.EndListing(names));
        EXPECT_EQ(names, std::vector<std::wstring>{source_->file_info.GetAttachmentFolder() + L".dat"});
    }
    std::error_code ec;
    const auto left = std::distance(std::filesystem::directory_iterator(once_.file("OneTime"), ec),
                                    std::filesystem::directory_iterator());
    EXPECT_EQ(left, 0) << "a listing's file stays behind";
}

TEST_F(TaskFtpFileTransferTest, DownloadOutcomesBecomeJobStates)
{
    ASSERT_TRUE(StartFtp()) << ftp_.error();
    DescriptorFields good = OwnServerFields(ftp_);
    // Differs from the good fields in the password alone, so that the last case fails at the login
    // and not earlier.
    DescriptorFields badLogin = good;
    badLogin.password = L"wrong";

    // Nothing on the server yet.
    {
        CJobInfo job;
        Queue(job, kJobDownload);
        CTaskFtpFile copy;
        copy.file_info = source_->file_info;
        copy.file_info.server = settings_.Descriptor(good);
        EXPECT_FALSE(copy.Download(&job, worker_.get()));
        // A missing copy has a state of its own apart from Failed, so a caller can tell a first
        // synchronization from a broken connection.
        EXPECT_EQ(QueuedState(job), kJobNotFound);
        EXPECT_EQ(job.result_code, kTransferRemoteOpenFailed);
    }
    // A damaged copy on the server.
    ASSERT_TRUE(UploadSource(settings_.Descriptor(good)));
    {
        std::string bytes = ReadFile(RemoteFile());
        // One bit in the middle of the file, which lies in the enciphered payload. The transfer
        // itself succeeds and the failure arises in the reading, hence the CRC state and no tree.
        bytes[bytes.size() / 2] ^= 0x40;
        WriteFile(RemoteFile(), bytes);
        CJobInfo job;
        Queue(job, kJobDownload);
        CTaskFtpFile copy;
        copy.file_info = source_->file_info;
        copy.file_info.server = settings_.Descriptor(good);
        EXPECT_FALSE(copy.Download(&job, worker_.get()));
        EXPECT_EQ(QueuedState(job), kJobCrcFailed);
        EXPECT_EQ(copy.root, nullptr);
    }
    // A refused login.
    {
        CJobInfo job;
        Queue(job, kJobDownload);
        CTaskFtpFile copy;
        copy.file_info = source_->file_info;
        copy.file_info.server = settings_.Descriptor(badLogin);
        EXPECT_FALSE(copy.Download(&job, worker_.get()));
        // A login error ends as Failed, with the cause in result_code.
        EXPECT_EQ(QueuedState(job), kJobFailed);
        EXPECT_NE(job.result_code, kTransferDone);
    }
}

TEST_F(TaskFtpFileTransferTest, FailedUploadReportsItsStatus)
{
    ASSERT_TRUE(StartFtp()) << ftp_.error();
    DescriptorFields fields = OwnServerFields(ftp_);
    fields.password = L"wrong";
    CJobInfo job;
    Queue(job, kJobUpload);
    CTaskFtpFile up;
    up.file_info = source_->file_info;
    up.file_info.server = settings_.Descriptor(fields);
    up.content = Serialized(*source_);
    EXPECT_FALSE(up.Upload(&job, worker_.get()));
    // The status must be a real failure code: neither the one for success nor the 0 of a status
    // that was not set.
    EXPECT_NE(up.last_status, kTransferDone);
    EXPECT_NE(up.last_status, 0);
    EXPECT_EQ(QueuedState(job), kJobFailed);
    EXPECT_EQ(job.result_code, up.last_status);
    // The wrapped copy written to the one-time folder for the upload is removed on failure too.
    EXPECT_FALSE(Exists(Utf8FromWide(up.local_temp_path)));
    EXPECT_FALSE(Exists(RemoteFile()));
}

// A job that has no host to talk to ends Failed at once instead of staying
// queued: a descriptor without a host, field 8 "A" without a connection id.
TEST_F(TaskFtpFileTransferTest, JobWithoutAHostEndsFailed)
{
    // No host is set in these fields, and noId also lacks the id its service would need. With the
    // empty descriptor that makes three cases, each run in both directions.
    DescriptorFields noHost;
    DescriptorFields noId;
    noId.service = L"A";
    const std::wstring descriptors[] = {settings_.Descriptor(noHost), settings_.Descriptor(noId), L""};
    for (const std::wstring& descriptor : descriptors) {
        for (JobDirection direction : {kJobDownload, kJobUpload}) {
            CJobInfo job;
            Queue(job, direction);
            CTaskFtpFile copy;
            copy.file_info = source_->file_info;
            copy.file_info.server = descriptor;
            // Set for both directions; the upload needs it, so that the missing host is the only
            // reason to fail.
            copy.content = Serialized(*source_);
            const bool done =
                direction == kJobDownload ? copy.Download(&job, worker_.get()) : copy.Upload(&job, worker_.get());
            EXPECT_FALSE(done);
            EXPECT_EQ(QueuedState(job), kJobFailed) << "direction " << direction;
            EXPECT_EQ(job.result_code, kTransferConnectFailed);
        }
    }
}

TEST_F(TaskFtpFileTransferTest, FileWithoutIdTransfersNothing)
{
    CJobInfo job;
    Queue(job, kJobDownload);
    CTaskFtpFile copy;
    copy.file_info = source_->file_info;
    // The id is cleared after the record was copied, so keys and the rest are still there and only
    // the missing id stops the transfer.
    copy.file_info.id = GUID_NULL;
    EXPECT_FALSE(copy.Download(&job, worker_.get()));
    EXPECT_FALSE(copy.Upload(&job, worker_.get()));
    // Neither call touches the job: it stays queued, unlike a job without a host, which is ended
    // as Failed.
    EXPECT_EQ(QueuedState(job), kJobQueued);
}

// A cancelled download returns at the next poll without waiting for the
// stalled server, and the worker is free for the next request.
TEST_F(TaskFtpFileTransferTest, CancelledDownloadReturnsAtOnce)
{
    FtpTestServer::Options options;
    // The stall is bound to the name of this file's copy, so that another file can use the same
    // server afterwards.
    options.stall_name = Utf8FromWide(source_->file_info.GetAttachmentFolder()) + ".dat";
    ASSERT_TRUE(StartFtp(options)) << ftp_.error();
    // The content is no server copy and need not be one, because the download is cancelled before
    // anything is parsed.
    WriteFile(RemoteFile(), std::string(256 * 1024, 'x'));
    const std::wstring descriptor = settings_.Descriptor(OwnServerFields(ftp_));

    // A stall guard far beyond the bound below: only the cancel ends the
    // download in time.
    TransferSettings settings = worker_.get().GetSettings();
    // 30 seconds lie well past the 10 allowed below. The profile holds no timeout either, so the
    // default of 20000 ms is also too late to end the download in time.
    settings.stall_seconds = 30;
    worker_.get().SetSettings(settings);
    SwitchableJob job;
    Queue(job, kJobDownload);
    // The download blocks this thread, so the cancel must come from another. The wait for Running
    // is bounded, and the cancel is set even when that state was not seen, so the test cannot hang
    // on the canceller.
    std::thread canceller([&job, this] {
        // Once bytes arrived, the server stalls; then cancel.
        for (int i = 0; i < 10000 && QueuedState(job) != kJobRunning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        job.cancel = true;
    });
    CTaskFtpFile copy;
    copy.file_info = source_->file_info;
    copy.file_info.server = descriptor;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(copy.Download(&job, worker_.get()));
    // Joined before the checks, since the thread uses the job and the fixture by reference.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(QueuedState(job), kJobCanceled);

    // The worker serves the next request.
    source_ = MakeTaskFile({L"next"}, L"/home/u/other.xhc5");
    // Uploading through the same worker shows that it gave up the stalled request. The new file
    // replaces source_ so that the transfer does not meet the stalled name.
    EXPECT_TRUE(UploadSource(descriptor));
}

TEST_F(TaskFtpFileTransferTest, TimeOutEndsTheJobFailed)
{
    FtpTestServer::Options options;
    options.stall_name = Utf8FromWide(source_->file_info.GetAttachmentFolder()) + ".dat";
    ASSERT_TRUE(StartFtp(options)) << ftp_.error();
    WriteFile(RemoteFile(), std::string(256 * 1024, 'x'));
    // 700 ms, against a server that stalls: the profile's limit ends the download. The job then
    // counts as Failed with the timed-out code, not as Canceled.
    profile_.values[{L"Network", L"Timeout"}] = L"700";
    CJobInfo job;
    Queue(job, kJobDownload);
    CTaskFtpFile copy;
    copy.file_info = source_->file_info;
    copy.file_info.server = settings_.Descriptor(OwnServerFields(ftp_));
    EXPECT_FALSE(copy.Download(&job, worker_.get()));
    EXPECT_EQ(QueuedState(job), kJobFailed);
    EXPECT_EQ(job.result_code, kTransferTimedOut);
}

// ---- the sync service --------------------------------------------------------

class TaskFtpFileServiceTest : public TaskFtpFileTransferTest {
protected:
    // The proxy variables are overridden in both spellings, so that a proxy configured on the
    // machine does not take the requests meant for the loopback HTTPS server.
    TaskFtpFileServiceTest()
        : proxy_("https_proxy", std::nullopt), proxyUpper_("HTTPS_PROXY", std::nullopt),
          allProxy_("all_proxy", std::nullopt), allProxyUpper_("ALL_PROXY", std::nullopt)
    {
    }
    void SetUp() override
    {
        TaskFtpFileTransferTest::SetUp();
        ASSERT_TRUE(https_.Start(ScopedServiceSettings::kUser, ScopedServiceSettings::kPassword)) << https_.error();
        // Built only now, because it needs the running HTTPS server. It takes the place of the
        // base fixture's settings, so descriptors for these tests must come from service_ and not
        // from settings_.
        service_ = std::make_unique<ScopedServiceSettings>(https_);
    }
    std::wstring ServiceDescriptor(const std::wstring& id)
    {
        // Carries neither host nor login. Those are expected in the service's reply for the id.
        DescriptorFields fields;
        fields.service = L"A";
        fields.connection_id = id;
        return service_->Descriptor(fields);
    }

    EnvOverride proxy_, proxyUpper_, allProxy_, allProxyUpper_;
    HttpsTestServer https_;
    std::unique_ptr<ScopedServiceSettings> service_;
};

TEST_F(TaskFtpFileServiceTest, CopyTravelsThroughTheServerTheServiceNames)
{
    ASSERT_TRUE(StartFtp()) << ftp_.error();
    // The reply below names this folder, so it must exist on the server before the upload.
    ASSERT_TRUE(::mkdir(ftp_.file("svc").c_str(), 0700) == 0);
    https_.SetReply("conn-7", ServiceReplyFor(ftp_, "svc"));
    CJobInfo up;
    Queue(up, kJobUpload);
    ASSERT_TRUE(UploadSource(ServiceDescriptor(L"conn-7"), &up));
    EXPECT_EQ(QueuedState(up), kJobCompleted);
    EXPECT_EQ(up.secure, 1);
    EXPECT_TRUE(Exists(ftp_.file("svc/" + Utf8FromWide(source_->file_info.GetAttachmentFolder()) + ".dat")));

    CTaskFtpFile copy;
    copy.file_info = source_->file_info;
    copy.file_info.server = ServiceDescriptor(L"conn-7");
    // A download works without a job as well; the result is then known only from the return value
    // and the object.
    ASSERT_TRUE(copy.Download(nullptr, worker_.get()));
    EXPECT_EQ(NamesBelow(copy.root.get()), (std::vector<std::wstring>{L"one", L"two"}));
    // Host and folder were not in the descriptor, so they can only have come from the service's
    // reply.
    EXPECT_EQ(copy.host, L"127.0.0.1");
    EXPECT_EQ(copy.folder, L"svc");
}

TEST_F(TaskFtpFileServiceTest, RefusalsAndAnswersWithoutHostEndTheJobFailed)
{
    // Two replies are prepared: "paused" answers with s at 0, and "nohost" answers with s at 1 but
    // names no host. "unknown" gets no reply set, so its request itself fails.
    https_.SetReply("paused", R"({"s":0})");
    https_.SetReply("nohost", R"({"s":1,"v":1,"port":21})");
    struct Case {
        const wchar_t* id;
        int32_t code;
    } cases[] = {{L"paused", kConnectInfoPaused}, {L"nohost", kConnectInfoBadReply}, {L"unknown", kConnectInfoRequestFailed}};
    for (const Case& c : cases) {
        CJobInfo job;
        Queue(job, kJobDownload);
        CTaskFtpFile copy;
        copy.file_info = source_->file_info;
        copy.file_info.server = ServiceDescriptor(c.id);
        EXPECT_FALSE(copy.Download(&job, worker_.get())) << c.id;
        EXPECT_EQ(QueuedState(job), kJobFailed) << c.id;
        // The service's own codes are passed on to the job and to last_status, so the three causes
        // can be told apart although the state is Failed for all of them.
        EXPECT_EQ(job.result_code, c.code) << c.id;
        EXPECT_EQ(copy.last_status, c.code) << c.id;
        EXPECT_TRUE(copy.host.empty()) << c.id;
    }
}

} // namespace
