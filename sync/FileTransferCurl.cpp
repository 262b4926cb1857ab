// The transfers of FileTransfer: FTP and FTP over TLS through libcurl's easy
// interface, one easy handle per request.
#include "sync/FileTransfer.h"

#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"
#include "foundation/crypto/Random.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "sync/CurlLibrary.h"
#include "sync/CurlResults.h"
#include "sync/FtpListing.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files of 2^31 bytes or more are not moved.
constexpr uint64_t kSizeLimit = 0x80000000ull;
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kBufferSize = 64 * 1024;

// Why a transfer was ended by this side.
enum class Abort {
    None,
    Stopped,    // the worker is stopping
    Cancelled,  // the request was withdrawn
    TimedOut,   // the request's time-out passed
    Stalled,    // no byte moved for the stall time
    LocalFile,  // the local file could not be created or written
    TooLarge,   // the remote file turned out 2^31 bytes or larger
};

// One request's transfer, handed to libcurl's callbacks.
struct Session {
    Session(FileTransfer* w, TransferRequest& r, CURL* c, bool up, const TransferSettings& settings)
        : worker(w), request(&r), curl(c), upload(up), stallMs(static_cast<uint64_t>(settings.stall_seconds) * 1000),
          localPath(r.local_path), lastMoveTick(TickCountMs())
    {
    }

    FileTransfer* worker = nullptr;
    TransferRequest* request = nullptr;
    CURL* curl = nullptr;
    bool upload = false;
    uint64_t stallMs = 0;
    std::wstring localPath;
    VornApp::FileHandle file;
    uint64_t total = 0;      // the file's size when known
    bool totalKnown = false;
    uint64_t done = 0;       // bytes written to (download) or read from (upload) the local file
    curl_off_t lastMoved = -1;
    uint64_t lastMoveTick = 0;
    Abort abort = Abort::None;
    int localError = 0;      // errno of a failed local file operation
    // The login succeeded: seen while the transfer ran, since libcurl
    // forgets it when it drops a connection whose transfer was aborted
    // half-way (see LoggedIn).
    bool loggedIn = false;

    void Publish()
    {
        const uint32_t total32 = static_cast<uint32_t>(total);
        const uint32_t done32 = static_cast<uint32_t>(done);
        worker->SetProgress(done32, total32);
        request->StoreSizes(total32, done32);
    }
};

// Narrow code page 932 text; nothing when a character has no mapping (the
// server would see another name).
std::optional<std::string> ExactCp932(const std::wstring& text)
{
    bool lossless = true;
    std::string narrow = Cp932FromWide(text, lossless);
    if (!lossless)
        return std::nullopt;
    return narrow;
}

// A host that cannot change the meaning of the URL around it: no user
// information, port, path, query, fragment, blank or control character; an
// IPv6 address only in brackets.
bool IsPlainHost(const std::string& host)
{
    if (host.empty())
        return false;
    if (host.front() == '[')
        return host.size() > 2 && host.back() == ']' &&
               host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    for (unsigned char c : host) {
        if (c <= 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '@' || c == ':' || c == '?' || c == '#' ||
            c == '[' || c == ']' || c == '%')
            return false;
    }
    return true;
}

// The URL path of the remote path: each "/"-separated segment escaped on its
// own (a leading "/" gives the empty first segment that makes the path start
// at the server's root). Nothing for a path that names no file (empty, or
// ending in "/"), that holds CR, LF or NUL (they would end the FTP command),
// or that code page 932 cannot express.
std::optional<std::string> EscapedRemotePath(CURL* curl, const std::wstring& remotePath)
{
    if (remotePath.empty() || remotePath.back() == L'/')
        return std::nullopt;
    if (remotePath.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos)
        return std::nullopt;
    std::optional<std::string> narrow = ExactCp932(remotePath);
    if (!narrow)
        return std::nullopt;
    std::string out;
    size_t start = 0;
    while (true) {
        size_t slash = narrow->find('/', start);
        std::string segment = narrow->substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!segment.empty()) {
            char* escaped = curl_lib::EasyEscape(curl, segment.data(), static_cast<int>(segment.size()));
            if (!escaped)
                return std::nullopt;
            out += escaped;
            curl_lib::Free(escaped);
        }
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

bool LoggedIn(CURL* curl);

int OnProgress(void* data, curl_off_t /*dltotal*/, curl_off_t dlnow, curl_off_t /*ultotal*/, curl_off_t ulnow)
{
    Session& s = *static_cast<Session*>(data);
    if (!s.loggedIn)
        s.loggedIn = LoggedIn(s.curl);
    if (!s.worker->IsRunning()) {
        s.abort = Abort::Stopped;
        return 1;
    }
    if (s.worker->IsAborted()) {
        s.abort = Abort::Cancelled;
        return 1;
    }
    if (s.request->IsTimedOut()) {
        s.abort = Abort::TimedOut;
        return 1;
    }
    const curl_off_t moved = dlnow + ulnow;
    const uint64_t now = TickCountMs();
    if (moved != s.lastMoved) {
        s.lastMoved = moved;
        s.lastMoveTick = now;
    } else if (s.stallMs != 0 && now - s.lastMoveTick > s.stallMs) {
        s.abort = Abort::Stalled;
        return 1;
    }
    return 0;
}

size_t OnWrite(char* bytes, size_t size, size_t count, void* data)
{
    Session& s = *static_cast<Session*>(data);
    const size_t n = size * count;
    if (!s.file) {
        curl_off_t length = -1;
        if (curl_lib::EasyGetinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
            if (static_cast<uint64_t>(length) >= kSizeLimit) {
                s.abort = Abort::TooLarge;
                return 0;
            }
            s.total = static_cast<uint64_t>(length);
            s.totalKnown = true;
        }
        s.file = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, s.localPath,
                                          VornApp::kGenericWrite, true);
        if (!s.file) {
            s.localError = errno;
            s.abort = Abort::LocalFile;
            return 0;
        }
    }
    if (s.done + n >= kSizeLimit) {
        s.abort = Abort::TooLarge;
        return 0;
    }
    if (n > 0) {
        uint32_t written = 0;
        if (!VornApp::WriteFileChunked(bytes, &written, s.file.Fd(), static_cast<uint32_t>(n))) {
            s.localError = errno;
            s.abort = Abort::LocalFile;
            return 0;
        }
    }
    s.done += n;
    s.Publish();
    if (s.worker->IsAborted()) {
        s.abort = Abort::Cancelled;
        return 0;
    }
    return n;
}

size_t OnRead(char* bytes, size_t size, size_t count, void* data)
{
    Session& s = *static_cast<Session*>(data);
    const size_t room = size * count;
    ssize_t got;
    do {
        got = vt::ReadFromFile(s.file.Fd(), bytes, room);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        s.localError = errno;
        s.abort = Abort::LocalFile;
        return CURL_READFUNC_ABORT;
    }
    s.done += static_cast<uint64_t>(got);
    s.Publish();
    if (s.worker->IsAborted()) {
        s.abort = Abort::Cancelled;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(got);
}

// The easy handle with every option a request needs but its direction's.
// False when a text cannot be passed on unchanged (the reason is logged).
bool Prepare(Session& s, const TransferRequest& r, const TransferSettings& settings, const std::string& url)
{
    CURL* c = s.curl;
    curl_lib::EasySetopt(c, CURLOPT_URL, url.c_str());
    curl_lib::EasySetopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_lib::EasySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_lib::EasySetopt(c, CURLOPT_VERBOSE, 0L);
    curl_lib::EasySetopt(c, CURLOPT_PORT, static_cast<long>(r.port));
    curl_lib::EasySetopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_lib::EasySetopt(c, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_lib::EasySetopt(c, CURLOPT_UPLOAD_BUFFERSIZE, kBufferSize);
    curl_lib::EasySetopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_lib::EasySetopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_lib::EasySetopt(c, CURLOPT_XFERINFODATA, &s);
    // Never "user:password" in one text: a ":" in the user name must stay
    // part of the name.
    std::optional<std::string> user = ExactCp932(r.user);
    std::optional<std::string> password = ExactCp932(r.password);
    if (!user || !password)
        return false;
    if (!user->empty() || !password->empty()) {
        curl_lib::EasySetopt(c, CURLOPT_USERNAME, user->c_str());
        curl_lib::EasySetopt(c, CURLOPT_PASSWORD, password->c_str());
    }
    if (r.ftps == 1) {
        // Explicit TLS on the control and the data channel; the server's
        // certificate and name are checked.
        curl_lib::EasySetopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_lib::EasySetopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_DEFAULT));
        curl_lib::EasySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_lib::EasySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.ca_file.empty()) {
            std::string caFile = NativePath(settings.ca_file);
            curl_lib::EasySetopt(c, CURLOPT_CAINFO, caFile.c_str()); // libcurl keeps its own copy
        }
    } else if (!r.passive) {
        curl_lib::EasySetopt(c, CURLOPT_FTPPORT, "-");
    }
    // A server that stops answering (also after an aborted transfer, when
    // the control channel is read once more) is given up with the stall
    // guard rather than after libcurl's own minutes.
    if (settings.stall_seconds != 0)
        curl_lib::EasySetopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(settings.stall_seconds));
    return true;
}

// The URL of the request's remote file; nothing when the host or the path
// cannot be put into one unchanged.
std::optional<std::string> RequestUrl(CURL* curl, const TransferRequest& r)
{
    std::optional<std::string> host = ExactCp932(r.host);
    if (!host || !IsPlainHost(*host) || r.port < 1 || r.port > 65535)
        return std::nullopt;
    std::optional<std::string> path = EscapedRemotePath(curl, r.remote_path);
    if (!path)
        return std::nullopt;
    return "ftp://" + *host + "/" + *path;
}

// An upload never writes the remote file itself: the bytes go to a
// temporary name beside it, which a rename puts over the old copy only once
// every byte has arrived. A connection cut half-way leaves the old copy whole.
// The temporary name is the file's name with a random tail, so that two
// computers sending the same file at once never write into one another's.
std::wstring TemporaryRemotePath(const std::wstring& remotePath)
{
    unsigned char tail[4];
    FillRandomBytes(tail, sizeof tail);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", tail[0], tail[1], tail[2], tail[3]);
    return remotePath + L"." + std::wstring(hex, hex + 8) + L".part";
}

// The last "/"-separated segment of a remote path (the name the FTP commands
// in the file's folder use), as the server sees it.
std::string RemoteName(const std::wstring& remotePath)
{
    const size_t slash = remotePath.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? remotePath : remotePath.substr(slash + 1);
    return ExactCp932(name).value_or(std::string());
}

// The commands libcurl sends after the upload, in the file's folder.
class CommandList {
public:
    CommandList() = default;
    ~CommandList()
    {
        if (list_)
            curl_lib::SlistFreeAll(list_);
    }
    CommandList(const CommandList&) = delete;
    CommandList& operator=(const CommandList&) = delete;
    bool Append(const std::string& command)
    {
        curl_slist* next = curl_lib::SlistAppend(list_, command.c_str());
        if (!next)
            return false;
        list_ = next;
        return true;
    }
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

long VerifyResult(CURL* curl)
{
    long result = 0;
    curl_lib::EasyGetinfo(curl, CURLINFO_SSL_VERIFYRESULT, &result);
    return result;
}

// True once the login has succeeded on this handle (libcurl asks for the
// entry path right after it). libcurl forgets the entry path when it drops
// the connection, which it does after a transfer aborted half-way: after a
// transfer ask WasLoggedIn, which also knows what the transfer saw.
bool LoggedIn(CURL* curl)
{
    const char* entry = nullptr;
    return curl_lib::EasyGetinfo(curl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry != nullptr;
}

bool WasLoggedIn(const Session& s) { return s.loggedIn || LoggedIn(s.curl); }

uint32_t AbortCause(Abort abort, int localError)
{
    switch (abort) {
    case Abort::Stopped:
    case Abort::Cancelled:
        return kInternetErrorCancelled;
    case Abort::TimedOut:
    case Abort::Stalled:
        return kInternetErrorTimeout;
    case Abort::LocalFile:
        return static_cast<uint32_t>(localError);
    default:
        return 0;
    }
}

const char* AbortName(Abort abort)
{
    switch (abort) {
    case Abort::Stopped: return "stopped";
    case Abort::Cancelled: return "cancelled";
    case Abort::TimedOut: return "timed out";
    case Abort::Stalled: return "stalled";
    case Abort::LocalFile: return "local file";
    case Abort::TooLarge: return "too large";
    default: return "none";
    }
}

class EasyHandle {
public:
    EasyHandle() : curl_(curl_lib::EasyInit()) {}
    ~EasyHandle()
    {
        if (curl_)
            curl_lib::EasyCleanup(curl_);
    }
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;
    CURL* get() const { return curl_; }

private:
    CURL* curl_;
};

// The log line of a transfer that could not get a handle: why libcurl
// could not be loaded, when that was the cause.
std::string LibraryFailureLine()
{
    const std::string failure = curl_lib::LoadFailure();
    return failure.empty() ? std::string("InternetOpen NG") : "InternetOpen NG (" + failure + ")";
}

// The URL of the folder that holds the request's remote file, ending in
// "/"; nothing when the host or the path cannot be put into one unchanged.
std::optional<std::string> FolderUrl(CURL* curl, const TransferRequest& request)
{
    std::optional<std::string> host = ExactCp932(request.host);
    if (!host || !IsPlainHost(*host))
        return std::nullopt;
    const size_t slash = request.remote_path.rfind(L'/');
    std::wstring folder = slash == std::wstring::npos ? L"" : request.remote_path.substr(0, slash + 1);
    std::string url = "ftp://" + *host + "/";
    if (!folder.empty()) {
        // The folder's URL: the path of a name inside it, without the name.
        folder += L"x";
        std::optional<std::string> path = EscapedRemotePath(curl, folder);
        if (!path)
            return std::nullopt;
        url += path->substr(0, path->size() - 1);
    }
    return url;
}

// Best effort after a failed upload: the temporary copy is deleted, so that
// the server does not keep the part that arrived. Bounded by a few seconds;
// a server that is gone leaves it (the next upload uses a name of its own,
// and the next upload that succeeds removes it, see RemoveStaleParts).
void RemoveRemote(const TransferRequest& request, const TransferSettings& settings, const std::string& name)
{
    EasyHandle easy;
    if (!easy.get())
        return;
    std::optional<std::string> url = FolderUrl(easy.get(), request);
    if (!url)
        return;
    CURL* c = easy.get();
    curl_lib::EasySetopt(c, CURLOPT_URL, url->c_str());
    curl_lib::EasySetopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_lib::EasySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_lib::EasySetopt(c, CURLOPT_PORT, static_cast<long>(request.port));
    curl_lib::EasySetopt(c, CURLOPT_CONNECTTIMEOUT, 3L);
    curl_lib::EasySetopt(c, CURLOPT_TIMEOUT, 5L);
    std::optional<std::string> user = ExactCp932(request.user);
    std::optional<std::string> password = ExactCp932(request.password);
    if (!user || !password)
        return;
    if (!user->empty() || !password->empty()) {
        curl_lib::EasySetopt(c, CURLOPT_USERNAME, user->c_str());
        curl_lib::EasySetopt(c, CURLOPT_PASSWORD, password->c_str());
    }
    if (request.ftps == 1) {
        curl_lib::EasySetopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_lib::EasySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_lib::EasySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.ca_file.empty()) {
            std::string caFile = NativePath(settings.ca_file);
            curl_lib::EasySetopt(c, CURLOPT_CAINFO, caFile.c_str());
        }
    } else if (!request.passive) {
        curl_lib::EasySetopt(c, CURLOPT_FTPPORT, "-");
    }
    CommandList remove;
    if (!remove.Append("*DELE " + name))
        return;
    curl_lib::EasySetopt(c, CURLOPT_NOBODY, 1L);
    curl_lib::EasySetopt(c, CURLOPT_POSTQUOTE, remove.get());
    curl_lib::EasyPerform(c);
}

// An upload that a killed program, a lost connection or a stall ended before
// its own clean-up leaves its temporary copy "<name>.<8 hex>.part" on the
// server. After the next upload of that file succeeds, the parts of that very
// file that nobody has written to for this long by the server's clock are
// removed; a part still being written (another computer sending the same
// file) is younger, since its upload moves bytes or ends by its stall guard
// within minutes.
constexpr int64_t kStalePartSeconds = 60 * 60;
// The listing of the file's folder is read up to this size.
constexpr size_t kListingCap = size_t{8} << 20;
// The clean-up after an upload gives up after this long.
constexpr long kPartCleanupTimeoutSeconds = 15;

// True when the name is a temporary copy of the file `finalName` as
// TemporaryRemotePath makes it: the name, ".", eight lower-case hexadecimal
// digits and ".part".
bool IsPartName(const std::string& name, const std::string& finalName)
{
    constexpr std::string_view kPart = ".part";
    if (finalName.empty() || name.size() != finalName.size() + 1 + 8 + kPart.size())
        return false;
    if (name.compare(0, finalName.size(), finalName) != 0 || name[finalName.size()] != '.')
        return false;
    for (size_t i = finalName.size() + 1; i < finalName.size() + 9; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return name.compare(finalName.size() + 9, kPart.size(), kPart) == 0;
}

size_t OnListing(char* bytes, size_t size, size_t count, void* data)
{
    std::string& listing = *static_cast<std::string*>(data);
    const size_t n = size * count;
    if (listing.size() + n > kListingCap)
        return 0;
    listing.append(bytes, n);
    return n;
}

// The server's modification time of the named file in the folder (seconds
// since 1970); -1 when the server does not tell.
int64_t RemoteModificationTime(CURL* c, const std::string& folderUrl, const std::string& name)
{
    char* escaped = curl_lib::EasyEscape(c, name.data(), static_cast<int>(name.size()));
    if (!escaped)
        return -1;
    const std::string url = folderUrl + escaped;
    curl_lib::Free(escaped);
    curl_lib::EasySetopt(c, CURLOPT_URL, url.c_str());
    curl_lib::EasySetopt(c, CURLOPT_NOBODY, 1L);
    curl_lib::EasySetopt(c, CURLOPT_FILETIME, 1L);
    curl_off_t when = -1;
    if (curl_lib::EasyPerform(c) != CURLE_OK || curl_lib::EasyGetinfo(c, CURLINFO_FILETIME_T, &when) != CURLE_OK)
        return -1;
    return static_cast<int64_t>(when);
}

// Best effort after a successful upload, on the same connection: removes the
// stale parts of this very file (above) from its folder; never another
// name, and nothing when the server does not give the times that prove a
// part stale. The upload's result does not depend on it. The number removed.
int RemoveStaleParts(CURL* c, const TransferRequest& request, const std::string& finalName)
{
    std::optional<std::string> folderUrl = FolderUrl(c, request);
    if (!folderUrl)
        return 0;
    // From the upload back to plain commands.
    curl_lib::EasySetopt(c, CURLOPT_UPLOAD, 0L);
    curl_lib::EasySetopt(c, CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
    curl_lib::EasySetopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    curl_lib::EasySetopt(c, CURLOPT_TIMEOUT, kPartCleanupTimeoutSeconds);
    std::string listing;
    curl_lib::EasySetopt(c, CURLOPT_URL, folderUrl->c_str());
    curl_lib::EasySetopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl_lib::EasySetopt(c, CURLOPT_WRITEFUNCTION, &OnListing);
    curl_lib::EasySetopt(c, CURLOPT_WRITEDATA, &listing);
    const CURLcode listed = curl_lib::EasyPerform(c);
    curl_lib::EasySetopt(c, CURLOPT_DIRLISTONLY, 0L);
    if (listed != CURLE_OK)
        return 0;
    std::vector<std::string> parts;
    for (std::string& name : FtpListingNames(listing))
        if (IsPartName(name, finalName))
            parts.push_back(std::move(name));
    if (parts.empty())
        return 0;
    // The server's clock: the file it has just stored.
    const int64_t now = RemoteModificationTime(c, *folderUrl, finalName);
    if (now < 0)
        return 0;
    CommandList remove;
    int stale = 0;
    for (const std::string& part : parts) {
        const int64_t written = RemoteModificationTime(c, *folderUrl, part);
        if (written < 0 || now - written < kStalePartSeconds)
            continue;
        // "*": a part another computer removed meanwhile is no failure.
        if (!remove.Append("*DELE " + part))
            return 0;
        ++stale;
    }
    if (stale == 0)
        return 0;
    curl_lib::EasySetopt(c, CURLOPT_URL, folderUrl->c_str());
    curl_lib::EasySetopt(c, CURLOPT_NOBODY, 1L);
    curl_lib::EasySetopt(c, CURLOPT_FILETIME, 0L);
    curl_lib::EasySetopt(c, CURLOPT_POSTQUOTE, remove.get());
    const CURLcode removed = curl_lib::EasyPerform(c);
    curl_lib::EasySetopt(c, CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
    return removed == CURLE_OK ? stale : 0;
}

} // namespace

void FileTransfer::Download(TransferRequest& request)
{
    ScopeTrace trace(app::GetAppLog(), "FileTransfer::Download");
    SetCurrentItem(request, 0);
    request.StoreSizes(0, 0);
    request.status = kTransferFailed;
    request.system_error = 0;
    if (request.ftps == 1)
        DownloadTls(request);
    else
        Fetch(request);
}

void FileTransfer::List(TransferRequest& request)
{
    ScopeTrace trace(app::GetAppLog(), "FileTransfer::List");
    SetCurrentItem(request, 0);
    request.StoreSizes(0, 0);
    request.status = kTransferFailed;
    request.system_error = 0;
    Fetch(request);
}

bool FileTransfer::DownloadTls(TransferRequest& request)
{
    if (request.ftps != 1)
        return false;
    Fetch(request);
    return request.status == kTransferDone;
}

void FileTransfer::Fetch(TransferRequest& request)
{
    app::logfile* log = app::GetAppLog();
    EasyHandle easy;
    if (!easy.get()) {
        if (log)
            log->write("%s", LibraryFailureLine().c_str());
        return;
    }
    const TransferSettings settings = GetSettings();
    Session s(this, request, easy.get(), false, settings);

    // A listing asks for the folder of the remote path, names only.
    const bool listing = request.kind == kTransferKindList;
    std::optional<std::string> url = RequestUrl(s.curl, request);
    if (url && listing)
        url = FolderUrl(s.curl, request);
    if (!url || !Prepare(s, request, settings, *url)) {
        if (log)
            log->write("FTP request refused (host, path or account cannot be sent unchanged)");
        return;
    }
    if (listing)
        curl_lib::EasySetopt(s.curl, CURLOPT_DIRLISTONLY, 1L);
    curl_lib::EasySetopt(s.curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kSizeLimit - 1));
    curl_lib::EasySetopt(s.curl, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_lib::EasySetopt(s.curl, CURLOPT_WRITEDATA, &s);

    const CURLcode code = curl_lib::EasyPerform(s.curl);
    if (code != CURLE_OK) {
        if (s.abort == Abort::TooLarge)
            request.status = s.totalKnown ? kTransferRemoteTooLarge : kTransferRemoteGrewTooLarge;
        else if (s.abort != Abort::None)
            request.status = kTransferFailed;
        else
            request.status = MapCurlResult(code, VerifyResult(s.curl)).download_status;
        if (log) {
            if (!WasLoggedIn(s))
                log->write("InternetConnect NG (%s)", Cp932FromWide(request.host).c_str());
            log->write("FTP Download NG (curl=%d, abort=%s)", static_cast<int>(code), AbortName(s.abort));
        }
        s.Publish();
        return;
    }

    // An empty remote file sends no data: the local file is made here, so
    // that an older file of that name does not stay.
    if (!s.file) {
        s.file = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, s.localPath,
                                          VornApp::kGenericWrite, true);
        if (!s.file)
            return;
    }
    if (!s.totalKnown) {
        curl_off_t length = -1;
        if (curl_lib::EasyGetinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
            s.total = static_cast<uint64_t>(length);
            s.totalKnown = true;
        } else {
            s.total = s.done;
        }
    }
    s.Publish();
    if (s.done == s.total) {
        request.status = kTransferDone;
    } else if (log) {
        log->write("WARNING: FTP Download NG! (size=%d, read=%d, write=%d)", static_cast<int>(s.total),
                   static_cast<int>(s.done), static_cast<int>(s.done));
    }
}

void FileTransfer::Upload(TransferRequest& request)
{
    ScopeTrace trace(app::GetAppLog(), "FileTransfer::Upload");
    SetCurrentItem(request, 0);
    request.status = kTransferFailed;
    request.system_error = 0;
    if (request.ftps == 1)
        UploadTls(request);
    else
        Send(request);
}

bool FileTransfer::UploadTls(TransferRequest& request)
{
    if (request.ftps != 1)
        return false;
    Send(request);
    return request.status == kTransferDone;
}

void FileTransfer::Send(TransferRequest& request)
{
    app::logfile* log = app::GetAppLog();
    EasyHandle easy;
    if (!easy.get()) {
        if (log)
            log->write("%s", LibraryFailureLine().c_str());
        request.status = kTransferInitFailed;
        return;
    }
    const TransferSettings settings = GetSettings();
    Session s(this, request, easy.get(), true, settings);

    std::optional<std::string> url = RequestUrl(s.curl, request);
    TransferRequest temporary = request;
    temporary.remote_path = TemporaryRemotePath(request.remote_path);
    std::optional<std::string> temporaryUrl = RequestUrl(s.curl, temporary);
    const std::string finalName = RemoteName(request.remote_path);
    const std::string temporaryName = RemoteName(temporary.remote_path);
    if (!url || !temporaryUrl || finalName.empty() || temporaryName.empty()) {
        if (log)
            log->write("FTP request refused (host or path cannot be sent unchanged)");
        request.status = kTransferRemoteCreateFailed;
        return;
    }
    if (!Prepare(s, request, settings, *temporaryUrl)) {
        if (log)
            log->write("FTP request refused (account cannot be sent unchanged)");
        request.status = kTransferConnectFailed;
        request.system_error = kInternetErrorLoginFailure;
        return;
    }

    // The local file is opened before any remote command, so that a file
    // that is missing or too large never leaves an empty remote file behind.
    int32_t localStatus = kTransferDone;
    s.file = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal, s.localPath,
                                      VornApp::kGenericRead, true);
    if (!s.file) {
        localStatus = kTransferLocalOpenFailed;
        s.localError = errno;
    } else {
        struct stat st {};
        if (!vt::FileStatus(s.file.Fd(), st)) {
            localStatus = kTransferLocalTooLarge;
            s.localError = errno;
        } else if (static_cast<uint64_t>(st.st_size) >= kSizeLimit) {
            localStatus = kTransferLocalTooLarge;
            s.localError = EFBIG;
        } else {
            s.total = static_cast<uint64_t>(st.st_size);
            s.totalKnown = true;
        }
    }

    if (localStatus != kTransferDone) {
        // A failed login still ranks first: ask the server for nothing but
        // the login.
        std::string host = *ExactCp932(request.host);
        curl_lib::EasySetopt(s.curl, CURLOPT_URL, ("ftp://" + host + "/").c_str());
        curl_lib::EasySetopt(s.curl, CURLOPT_NOBODY, 1L);
        const CURLcode code = curl_lib::EasyPerform(s.curl);
        if (code != CURLE_OK && s.abort == Abort::None) {
            const CurlOutcome outcome = MapCurlResult(code, VerifyResult(s.curl));
            request.status = kTransferConnectFailed;
            request.system_error = outcome.cause;
            if (log)
                log->write("InternetConnect NG (%s)", host.c_str());
            return;
        }
        request.status = localStatus;
        request.system_error = static_cast<uint32_t>(s.localError);
        return;
    }

    SetCurrentItem(request, static_cast<uint32_t>(s.total));
    request.StoreSizes(static_cast<uint32_t>(s.total), 0);
    curl_lib::EasySetopt(s.curl, CURLOPT_UPLOAD, 1L);
    curl_lib::EasySetopt(s.curl, CURLOPT_READFUNCTION, &OnRead);
    curl_lib::EasySetopt(s.curl, CURLOPT_READDATA, &s);
    curl_lib::EasySetopt(s.curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(s.total));
    // Over TLS (the sync service and the digest) missing folders of the
    // remote path are made; plain FTP expects them to exist.
    curl_lib::EasySetopt(s.curl, CURLOPT_FTP_CREATE_MISSING_DIRS,
                         static_cast<long>(request.ftps == 1 ? CURLFTP_CREATE_DIR_RETRY : CURLFTP_CREATE_DIR_NONE));
    // The rename over the old copy, once the server has taken every byte.
    CommandList rename;
    if (!rename.Append("RNFR " + temporaryName) || !rename.Append("RNTO " + finalName)) {
        request.status = kTransferInitFailed;
        return;
    }
    curl_lib::EasySetopt(s.curl, CURLOPT_POSTQUOTE, rename.get());

    const CURLcode code = curl_lib::EasyPerform(s.curl);
    s.Publish();
    if (code == CURLE_OK && s.done == s.total) {
        request.status = kTransferDone;
        request.system_error = 0;
        s.file.Close();
        const int removed = RemoveStaleParts(s.curl, request, finalName);
        if (removed > 0 && log)
            log->write("FTP stale parts removed (%d)", removed);
        return;
    }
    if (WasLoggedIn(s) && s.abort != Abort::Stopped)
        RemoveRemote(request, settings, temporaryName);
    if (s.abort != Abort::None) {
        request.status = WasLoggedIn(s) ? kTransferFailed : kTransferConnectFailed;
        request.system_error = AbortCause(s.abort, s.localError);
    } else if (code != CURLE_OK) {
        const CurlOutcome outcome = MapCurlResult(code, VerifyResult(s.curl));
        request.status = outcome.upload_status;
        request.system_error = outcome.cause;
        // libcurl gives this code for a refused CWD (or MKD) on the way to
        // the file; a refused STOR gives CURLE_UPLOAD_FAILED.
        request.folder_refused = WasLoggedIn(s) && code == CURLE_REMOTE_ACCESS_DENIED;
    } else {
        // The local file changed its size while it was sent.
        request.status = kTransferFailed;
        request.system_error = kInternetErrorConnectionAborted;
    }
    if (log) {
        if (!WasLoggedIn(s))
            log->write("InternetConnect NG (%s)", Cp932FromWide(request.host).c_str());
        log->write("FTP Upload NG (curl=%d, abort=%s, status=%d%s)", static_cast<int>(code), AbortName(s.abort),
                   static_cast<int>(request.status), request.folder_refused ? ", folder refused" : "");
    }
}
