/*
 * Reads stored files on one worker thread and hands back their type and thumbnail by id. Request
 * queues an id and a path, Run takes them in order, ReadFile does the slow work without the lock,
 * and the result is stored before a queued call tells the target. One mutex guards both queues,
 * the running flag, the target and the callback.
 */
#include "panes/AttachmentThumbReader.h"

#include "document/AttachmentStore.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include <QFile>
#include <QImageReader>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QObject>

#include <algorithm>
#include <cmath>


CAttachmentThumbReader::~CAttachmentThumbReader()
{
    Stop();
    Trim(0);
}

void CAttachmentThumbReader::Start(QObject* target, Notify notify)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Assigning to a joinable std::thread ends the program, so a worker that was told to stop but
    // is not yet joined also blocks a new start.
    if (running_ || thread_.joinable())
        return;
    target_ = target;
    notify_ = std::move(notify);
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void CAttachmentThumbReader::Stop()
{
    {
        // The flag changes under the lock, so the worker cannot miss it between testing its wait
        // condition and going to sleep. The join comes after the lock is released, because the
        // worker needs the lock to leave.
        std::lock_guard<std::mutex> hold(lock_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool CAttachmentThumbReader::IsRunning() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return running_;
}

void CAttachmentThumbReader::Request(const GUID& id, const std::wstring& path)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back({id, path});
        std::erase_if(results_, [&](const AttachmentThumbResult& r) { return r.id == id; });
    }
    wake_.notify_all();
}

void CAttachmentThumbReader::Trim(size_t n)
{
    std::lock_guard<std::mutex> hold(lock_);
    requests_.clear();
    // Results lie in the order they were finished, so the front is the oldest. With five results
    // and n = 2, three go.
    while (results_.size() > n)
        results_.pop_front();
}

bool CAttachmentThumbReader::GetResult(const GUID& id, AttachmentThumbResult& out) const
{
    std::lock_guard<std::mutex> hold(lock_);
    for (const AttachmentThumbResult& r : results_) {
        if (r.id == id) {
            out = r;
            return true;
        }
    }
    return false;
}

size_t CAttachmentThumbReader::PendingRequests() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return requests_.size();
}

size_t CAttachmentThumbReader::ResultCount() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return results_.size();
}

QSize CAttachmentThumbReader::ThumbnailSize(int w, int h)
{
    // An image reader that cannot tell the size reports an invalid one with negative sides, which
    // ends here as an empty size.
    if (w <= 0 || h <= 0)
        return {};
    const double t = static_cast<double>(w) / h;
    const double box = static_cast<double>(kThumbWidth) / kThumbHeight;
    // The box's ratio is 85 / 64, about 1.33. A 1600 × 900 picture (1.78) is wider and becomes 85
    // × 48; a 600 × 800 one (0.75) becomes 48 × 64.
    if (box <= t)
        return {kThumbWidth, std::max(1, static_cast<int>(kThumbWidth / t + 0.5))};
    return {std::max(1, static_cast<int>(kThumbHeight * t + 0.5)), kThumbHeight};
}

AttachmentThumbResult CAttachmentThumbReader::ReadFile(const GUID& id, const std::wstring& path)
{
    AttachmentThumbResult result;
    result.id = id;
    // The stored file is opened without following any link in the store
    // (the store folder, the id's folder or the file): a link that someone
    // put there leads nowhere and shows as a missing file.
    const int fd = OpenStoredAttachmentFile(path);
    if (fd < 0)
        return result;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The QFile closes the descriptor only once it has opened it, so a failed open leaves that
        // to this line.
        vt::CloseFile(fd);
        return result;
    }
    result.exists = true;
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFileNameAndData(QString::fromStdWString(GetPathFileName(path)), &file);
    result.icon_name = type.iconName();
    result.generic_icon_name = type.genericIconName();
    result.type_name = type.comment();
    // Finding the type may have read from the file, so the image reader must start from the
    // beginning again.
    file.seek(0);

    QImageReader reader(&file);
    const QSize size = reader.size();
    const QSize thumb = ThumbnailSize(size.width(), size.height());
    if (!thumb.isEmpty()) {
        // Decoders that can scale while reading (JPEG) never hold the whole
        // picture; the others are scaled after reading.
        reader.setScaledSize(thumb);
        QImage image = reader.read();
        if (!image.isNull() && image.size() != thumb)
            image = image.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!image.isNull())
            result.thumbnail = image;
    }
    return result;
}

void CAttachmentThumbReader::Run()
{
    for (;;) {
        Pending next;
        {
            std::unique_lock<std::mutex> hold(lock_);
            wake_.wait(hold, [this] { return !running_ || !requests_.empty(); });
            if (!running_)
                return;
            next = std::move(requests_.front());
            requests_.pop_front();
        }
        // The file is read without the lock: Request and GetResult go on.
        AttachmentThumbResult result = ReadFile(next.id, next.path);
        QObject* target = nullptr;
        Notify notify;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // A stop that came while the file was being read drops its result.
            if (!running_)
                return;
            results_.push_back(std::move(result));
            target = target_;
            notify = notify_;
        }
        if (target != nullptr && notify) {
            const GUID id = next.id;
            // The lambda carries its own copies of the callback and the id, so it does not reach
            // back into the reader when it runs later.
            QMetaObject::invokeMethod(target, [notify, id] { notify(id); }, Qt::QueuedConnection);
        }
    }
}
