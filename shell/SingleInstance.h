// One instance of the program per user and settings folder. The first start
// holds an exclusive lock on a lock file and listens on a local socket, both
// in a private folder of the user's runtime folder ($XDG_RUNTIME_DIR/Vorn5/,
// else /tmp/vorn5-<uid>/, mode 0700, owned by the user, no symlink); their
// names come from a hash of the settings folder. A second start finds the
// lock taken, sends its arguments over the socket (the hand-off record of
// HandOffRecord.h) and ends.
//
// The lock is a flock on the open file, so a process that dies leaves no
// lock behind: a stale lock file (and a stale socket) never block the next
// start. The listener accepts only peers of the same user (SO_PEERCRED) and
// only well-formed records; everything else is refused and written to the
// trace log.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

namespace app {
class logfile;
}

class SingleInstance {
public:
    enum class Claim {
        First,  // the lock is ours: this is the running instance
        Second, // another process holds it
        Failed, // the lock could not be made (no runtime folder, no file)
    };
    using Receiver = std::function<void(const std::vector<std::wstring>& arguments)>;

    // `settingsFolder` names the instance; `log` (may be null) receives the
    // refusals.
    SingleInstance(const std::wstring& settingsFolder, app::logfile* log);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock (once; later calls repeat the first answer).
    Claim TakeLock();
    bool HoldsLock() const { return lock_fd_ >= 0; }

    // The running instance: listens for hand-offs (a stale socket is removed
    // first). Each accepted record calls the receiver from the Qt event loop
    // (queued, after the connection is done with), unless listening stopped
    // meanwhile. Needs a QCoreApplication. False when listening fails.
    bool Listen(Receiver receiver);

    // Stops listening (the exit); the lock stays held until the process ends.
    void StopListening();

    // A second start: connects to the running instance and hands over the
    // arguments. False when no instance answers within the time-out.
    bool SendArguments(const std::vector<std::wstring>& arguments, int timeoutMs = 5000);

    // Native paths of the lock file and the socket.
    const std::string& LockPath() const { return lock_path_; }
    const std::string& SocketPath() const { return socket_path_; }

    // The private runtime folder (native, no trailing "/"); empty when it
    // cannot be made private.
    static std::string RuntimeFolder();
    // The user id of the process at the other end of a connected local
    // socket. False when the system cannot tell.
    static bool PeerUid(int socketFd, uid_t& uid);
    // Only the same user may hand arguments over.
    static bool IsAllowedPeer(uid_t peer, uid_t own) { return peer == own; }
    // The user the listener accepts (the process's effective user; tests
    // name another to see the refusal).
    void SetAcceptedUidForTests(uid_t uid) { accepted_uid_ = uid; }

private:
    void Refuse(const char* reason);
    void Deliver(std::vector<std::wstring> arguments);

    std::string lock_path_;
    std::string socket_path_;
    int lock_fd_ = -1;
    bool claimed_ = false;
    Claim claim_ = Claim::Failed;
    app::logfile* log_;
    uid_t accepted_uid_;
    std::unique_ptr<QLocalServer> server_;
    Receiver receiver_;
    // Cleared when listening stops: queued hand-offs are then dropped.
    std::shared_ptr<bool> listening_ = std::make_shared<bool>(false);
};

// A second start: hands the process's arguments (argv with the program path
// first) to the running instance, file names made absolute against the
// working folder (HandOffArguments); the running instance then comes to the
// front, also when nothing is handed over. False when no instance answered.
bool SendCommandLineToInstance(SingleInstance& instance, const std::vector<std::wstring>& argv);
