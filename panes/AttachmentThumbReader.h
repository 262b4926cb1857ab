// The worker that reads what the attachment page shows of each stored file
// off the UI thread: whether the file is there, its content type (name,
// icon names, the type's description) and, for a picture, a thumbnail that
// fits 85 × 64. Slow disks and large pictures never block the page.
//
// The page asks with Request and takes results with GetResult; the worker
// never touches a widget. After each result it calls the notification on
// the target object's thread (a queued call). The target must outlive
// Stop; the destructor stops the worker and waits for it.
#pragma once

#include "foundation/base/Guid.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class QObject;

struct AttachmentThumbResult {
    GUID id = GUID_NULL;
    // The stored file was there when it was read.
    bool exists = false;
    // The thumbnail; null for a file that is no readable picture.
    QImage thumbnail;
    // The content type: its icon name and generic icon name (for the icon
    // theme) and its description (the type name shown to the user).
    QString icon_name;
    QString generic_icon_name;
    QString type_name;
};

class CAttachmentThumbReader {
public:
    // The box a thumbnail fits.
    static constexpr int kThumbWidth = 85;
    static constexpr int kThumbHeight = 64;

    using Notify = std::function<void(const GUID& id)>;

    CAttachmentThumbReader() = default;
    ~CAttachmentThumbReader();
    CAttachmentThumbReader(const CAttachmentThumbReader&) = delete;
    CAttachmentThumbReader& operator=(const CAttachmentThumbReader&) = delete;

    // Starts the worker; each finished result calls `notify` with its id on
    // the target's thread. Nothing when it already runs.
    void Start(QObject* target, Notify notify);
    // Ends the worker and waits until its thread has ended. Results stay.
    void Stop();
    bool IsRunning() const;

    // Queues the file for reading and drops an earlier result of the id, so
    // that the file is read anew.
    void Request(const GUID& id, const std::wstring& path);
    // Drops every pending request, then the oldest results until at most n
    // remain.
    void Trim(size_t n);
    // A copy of the result of the id; false when there is none.
    bool GetResult(const GUID& id, AttachmentThumbResult& out) const;
    size_t PendingRequests() const;
    size_t ResultCount() const;

    // The thumbnail size of a w × h picture: as wide as the box when the
    // picture is at least as wide as the box's shape, else as high, the
    // other side rounded half up (never below 1). Empty for an empty size.
    static QSize ThumbnailSize(int w, int h);
    // Reads one file as the worker does (the worker's step; tests).
    static AttachmentThumbResult ReadFile(const GUID& id, const std::wstring& path);

private:
    struct Pending {
        GUID id;
        std::wstring path;
    };
    void Run();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool running_ = false;
    std::deque<Pending> requests_;
    std::deque<AttachmentThumbResult> results_;
    QObject* target_ = nullptr;
    Notify notify_;
    std::thread thread_;
};
