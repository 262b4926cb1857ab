/*
 * Decides by a file lock which process is the running instance and carries a later start's
 * arguments to it over a local socket. The constructor derives both paths from the settings
 * folder, and TakeLock must succeed before Listen, which replaces whatever socket lies at the
 * path. Each connection collects bytes until its record is complete, answers with "1" and passes
 * the arguments to Deliver, which queues them for the receiver. SendArguments is the other end: it
 * writes the record and waits for that answer. StopListening cuts the handlers off before the
 * server goes, while the lock stays held until the destructor.
 */
#include "shell/SingleInstance.h"

#include "foundation/io/FileApi.h"
#include "shell/HandOffRecord.h"
#include "shell/VornCommandLineInfo.h"

#include "foundation/app/AppFolders.h"
#include "foundation/base/LogFile.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/text/Unicode.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A peer gets this long to deliver its whole record.
constexpr int kReceiveTimeoutMs = 5000;

// Turns the folder into 16 hex digits, so that different spellings of one existing folder, links
// included, give the same key. When realpath fails, for example because the folder does not exist
// yet, the spelling without trailing slashes is hashed instead.
std::string InstanceKey(const std::wstring& settingsFolder)
{
    std::string folder = NativePath(settingsFolder);
    // A lone "/" keeps its slash; without the size test the root would become an empty name.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        folder = real;
        ::free(real);
    }
    uint8_t digest[20];
    Sha1OfKey(reinterpret_cast<const uint8_t*>(folder.data()), folder.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string key;
    // Two digits for each of the first 8 digest bytes, high half first: 0x3f adds "3", then "f".
    for (int i = 0; i < 8; ++i) {
        key += kHex[digest[i] >> 4];
        key += kHex[digest[i] & 15];
    }
    return key;
}

// One try at the lock: the descriptor holding it, -1 with errno set.
int TryLock(const std::string& path)
{
    const int fd = vt::OpenFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (!vt::LockFileExclusively(fd)) {
        vt::CloseFile(fd);
        return -1;
    }
    // The lock counts only while the name still leads to the locked file.
    struct stat opened {}, named {};
    // Device and inode together identify a file. If the name was given to a new file between the
    // open and the lock, this lock is on a file that no later start will open, and two processes
    // could both believe they are first.
    if (!vt::FileStatus(fd, opened) || !vt::PathStatus(path, named, false) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino || !S_ISREG(opened.st_mode)) {
        vt::CloseFile(fd);
        errno = EAGAIN;
        return -1;
    }
    return fd;
}

// The state of one incoming connection.
struct Incoming {
    QLocalSocket* socket = nullptr;
    std::string bytes;
    bool done = false;
};

} // namespace

SingleInstance::SingleInstance(const std::wstring& settingsFolder, app::logfile* log)
    : log_(log), accepted_uid_(::geteuid())
{
    // Without a private folder both paths stay empty; TakeLock then answers Failed, and Listen and
    // SendArguments return false.
    const std::string folder = RuntimeFolder();
    if (!folder.empty()) {
        const std::string key = InstanceKey(settingsFolder);
        lock_path_ = folder + "/" + key + ".lock";
        socket_path_ = folder + "/" + key + ".sock";
    }
}

SingleInstance::~SingleInstance()
{
    // The socket handlers reach this object, so they have to be gone before its members are.
    StopListening();
    if (lock_fd_ >= 0)
        vt::CloseFile(lock_fd_);
}

std::string SingleInstance::RuntimeFolder()
{
    std::string folder;
    // A relative or unset value is passed over. User 1000 then gets /tmp/vorn5-1000, where the id
    // keeps users apart in the shared folder.
    if (const char* runtime = ::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/Vorn5";
    else
        folder = "/tmp/vorn5-" + std::to_string(::getuid());
    if (!EnsurePrivateFolder(WidePath(folder + "/")))
        return std::string();
    return folder;
}

bool SingleInstance::PeerUid(int socketFd, uid_t& uid)
{
    struct ucred cred {};
    socklen_t length = sizeof(cred);
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof(cred))
        return false;
    uid = cred.uid;
    return true;
}

SingleInstance::Claim SingleInstance::TakeLock()
{
    // A flock belongs to the open file, so a second try in this process would collide with its own
    // lock and overwrite lock_fd_ with -1.
    if (claimed_)
        return claim_;
    claimed_ = true;
    if (lock_path_.empty()) {
        claim_ = Claim::Failed;
        return claim_;
    }
    // A mismatch of the name and the locked file means the holder removed the
    // file meanwhile: try again a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        lock_fd_ = TryLock(lock_path_);
        if (lock_fd_ >= 0) {
            claim_ = Claim::First;
            return claim_;
        }
        if (errno == EWOULDBLOCK) {
            claim_ = Claim::Second;
            return claim_;
        }
        if (errno != EAGAIN)
            break;
    }
    if (log_)
        log_->write("instance lock not taken: %s (%d)", lock_path_.c_str(), errno);
    claim_ = Claim::Failed;
    return claim_;
}

void SingleInstance::Refuse(const char* reason)
{
    if (log_)
        log_->write("hand-off refused: %s", reason);
}

bool SingleInstance::Listen(Receiver receiver)
{
    // Holding the lock is what entitles this process to remove the socket below; without it the
    // socket of a live instance could be deleted.
    if (lock_fd_ < 0 || socket_path_.empty())
        return false;
    receiver_ = std::move(receiver);
    // A fresh flag for each listening: hand-offs still queued from one that was stopped keep their
    // own cleared flag and are not revived.
    listening_ = std::make_shared<bool>(true);
    // A socket left by a process that died: we hold the lock, so it is stale.
    QLocalServer::removeServer(QString::fromStdString(socket_path_));
    server_ = std::make_unique<QLocalServer>();
    // Has to precede listen, which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(socket_path_))) {
        if (log_)
            log_->write("instance socket not opened: %s", server_->errorString().toUtf8().constData());
        server_.reset();
        return false;
    }
    QLocalServer* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server]() {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            uid_t peer = 0;
            // Tested before a single byte is read, so another user's data never reaches the record
            // parser.
            if (!PeerUid(static_cast<int>(socket->socketDescriptor()), peer) || !IsAllowedPeer(peer, accepted_uid_)) {
                Refuse("peer of another user");
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto state = std::make_shared<Incoming>();
            state->socket = socket;
            // As a child of the socket the timer dies with it. It is started once and not
            // restarted by arriving bytes, so the 5000 ms cover the whole record however many
            // chunks it comes in.
            auto timer = new QTimer(socket);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, socket, [this, state]() {
                if (state->done)
                    return;
                // Set before abort, which can emit disconnected at once; that handler would
                // otherwise report a second refusal.
                state->done = true;
                Refuse("record incomplete in time");
                state->socket->abort();
                state->socket->deleteLater();
            });
            timer->start(kReceiveTimeoutMs);
            auto take = [this, state]() {
                if (state->done)
                    return;
                const QByteArray chunk = state->socket->readAll();
                state->bytes.append(chunk.constData(), static_cast<size_t>(chunk.size()));
                // Computed anew with each chunk, since the header itself may arrive in pieces. -2
                // means a malformed header, and other negative values mean that more bytes are
                // needed. With an expected size of 100, 60 bytes wait, 100 are parsed and 101 are
                // refused.
                const int64_t expected = HandOffExpectedSize(state->bytes);
                const bool tooLong = state->bytes.size() > kHandOffMaxBytes ||
                                     (expected >= 0 && state->bytes.size() > static_cast<uint64_t>(expected));
                if (expected == -2 || tooLong) {
                    state->done = true;
                    Refuse(expected == -2 ? "malformed header" : "record longer than announced");
                    state->socket->abort();
                    state->socket->deleteLater();
                    return;
                }
                if (expected < 0 || state->bytes.size() < static_cast<uint64_t>(expected))
                    return;
                std::vector<std::wstring> arguments;
                state->done = true;
                if (!ParseHandOffRecord(state->bytes, arguments)) {
                    Refuse("malformed record");
                    state->socket->abort();
                    state->socket->deleteLater();
                    return;
                }
                // The answer goes out before the arguments are delivered, so the sender need not
                // wait while the receiver opens files. It confirms that the record was accepted,
                // not that it was acted on.
                state->socket->write("1", 1);
                state->socket->flush();
                state->socket->disconnectFromServer();
                // Deferred, because this code runs inside a signal of the same socket.
                state->socket->deleteLater();
                Deliver(std::move(arguments));
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, take);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, state, take]() {
                // The last bytes may still be unread when the peer disconnects, so they are taken
                // first; only a record that is still unfinished is refused.
                take();
                if (!state->done) {
                    state->done = true;
                    Refuse("record incomplete");
                    state->socket->deleteLater();
                }
            });
            // Bytes that arrived before readyRead was connected raise no signal of their own.
            if (socket->bytesAvailable() > 0)
                take();
        }
    });
    return true;
}

void SingleInstance::Deliver(std::vector<std::wstring> arguments)
{
    // The receiver opens files and may show boxes with loops of their own;
    // it runs from the event loop, never inside the socket's read handler,
    // whose socket the exit may delete meanwhile. A hand-off that arrives
    // after the exit has stopped listening is dropped.
    Receiver receiver = receiver_;
    // The queued call captures copies and not this object, so it can still test the flag after the
    // object is gone.
    std::shared_ptr<bool> listening = listening_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver = std::move(receiver), listening = std::move(listening), arguments = std::move(arguments)]() {
            if (*listening && receiver)
                receiver(arguments);
        },
        Qt::QueuedConnection);
}

void SingleInstance::StopListening()
{
    *listening_ = false;
    if (!server_)
        return;
    // The connections still open die with the server; their handlers, which
    // reach this object, must not run while they go (a socket announces its
    // disconnection as it is destroyed).
    for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>())
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
    server_->close();
    server_.reset();
}

// True only when the "1" came back. Arguments left out of the record are logged and do not make
// the call fail. The time-out is one budget for connecting, writing and waiting, measured by a
// single clock.
bool SingleInstance::SendArguments(const std::vector<std::wstring>& arguments, int timeoutMs)
{
    if (socket_path_.empty())
        return false;
    HandOffOmissions omitted;
    const std::string record = BuildHandOffRecord(arguments, &omitted);
    if (log_) {
        for (const std::wstring& a : omitted.too_long)
            log_->write("argument not handed over (longer than %zu units): %s", kHandOffSlotUnits - 1,
                        NativePath(a).c_str());
        if (omitted.beyond_limit)
            log_->write("%zu arguments beyond the %zu that a record holds not handed over", omitted.beyond_limit,
                        kHandOffMaxSlots);
    }
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    // The running instance may be between taking its lock and listening.
    for (;;) {
        socket.connectToServer(QString::fromStdString(socket_path_));
        // Qt takes a negative time as waiting without end, hence the floor of 1 here and below:
        // 5000 - 5003 would give -3.
        if (socket.waitForConnected(std::max(1, timeoutMs - static_cast<int>(clock.elapsed()))))
            break;
        // Connecting is retried for at most one second of the default five; a timeoutMs of 300
        // lowers that to 300. The test follows the attempt, so there is at least one.
        if (clock.elapsed() >= std::min(timeoutMs, 1000))
            return false;
        QThread::msleep(50);
    }
    socket.write(record.data(), static_cast<qint64>(record.size()));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(std::max(1, timeoutMs - static_cast<int>(clock.elapsed()))))
            return false;
    // The answer tells that the record was taken.
    if (!socket.waitForReadyRead(std::max(1, timeoutMs - static_cast<int>(clock.elapsed()))))
        return false;
    const QByteArray answer = socket.read(1);
    socket.disconnectFromServer();
    return answer == "1";
}

bool SendCommandLineToInstance(SingleInstance& instance, const std::vector<std::wstring>& argv)
{
    return instance.SendArguments(HandOffArguments(argv, CurrentWorkingFolder()));
}
