// A listener of one document's file events that records them, added to the
// document for its own lifetime (which ends before the document's).
#pragma once

#include "document/FileEvent.h"
#include "document/VornDoc.h"
#include "foundation/text/Unicode.h"

#include <string>
#include <vector>

class FileEventRecorder : public FileEventListener {
public:
    explicit FileEventRecorder(CVornDoc& doc) : doc_(doc) { doc_.AddFileEventListener(this); }
    ~FileEventRecorder() override { doc_.RemoveFileEventListener(this); }
    FileEventRecorder(const FileEventRecorder&) = delete;
    FileEventRecorder& operator=(const FileEventRecorder&) = delete;

    void OnFileEvent(const FileEvent& event) override
    {
        events.push_back(event);
        lines.push_back(Line(event));
    }
    static const char* KindName(FileEventKind kind)
    {
        switch (kind) {
        case FileEventKind::Opened: return "Opened";
        case FileEventKind::Merged: return "Merged";
        case FileEventKind::Saved: return "Saved";
        case FileEventKind::Declined: return "Declined";
        case FileEventKind::Closing: return "Closing";
        case FileEventKind::Cleared: return "Cleared";
        }
        return "?";
    }
    // "<kind>[ <node's name as it was then>][ anew][ disk][ server]".
    static std::string Line(const FileEvent& event)
    {
        std::string line = KindName(event.kind);
        if (event.node != nullptr)
            line += " " + Utf8FromWide(event.node->name);
        if (event.anew)
            line += " anew";
        if (event.from_disk)
            line += " disk";
        if (event.from_server)
            line += " server";
        return line;
    }
    void Clear()
    {
        events.clear();
        lines.clear();
    }

    std::vector<FileEvent> events;
    std::vector<std::string> lines; // each event as Line gave it when told

private:
    CVornDoc& doc_;
};
