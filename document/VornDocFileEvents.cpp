// CVornDoc: the listeners of the open files' events and the announcement
// that tells them.
#include "document/VornDoc.h"

#include <algorithm>
#include <vector>

void CVornDoc::AddFileEventListener(FileEventListener* listener)
{
    if (listener != nullptr && std::find(file_listeners_.begin(), file_listeners_.end(), listener) == file_listeners_.end())
        file_listeners_.push_back(listener);
}

void CVornDoc::RemoveFileEventListener(FileEventListener* listener) { std::erase(file_listeners_, listener); }

void CVornDoc::AnnounceFileEvent(const FileEvent& event)
{
    // A listener may add or remove listeners while it is told: the list is
    // walked as it stood, and one removed meanwhile hears nothing more.
    const std::vector<FileEventListener*> listeners = file_listeners_;
    for (FileEventListener* listener : listeners)
        if (std::find(file_listeners_.begin(), file_listeners_.end(), listener) != file_listeners_.end())
            listener->OnFileEvent(event);
}
