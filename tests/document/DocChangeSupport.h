// A listener of the document's change notices that records them, subscribed
// for its own lifetime (the stand-in for the windows of the frame).
#pragma once

#include "document/DocChange.h"

#include <vector>

class DocChangeRecorder : public DocChangeListener {
public:
    DocChangeRecorder() { SubscribeDocChanges(this); }
    ~DocChangeRecorder() override { UnsubscribeDocChanges(this); }
    DocChangeRecorder(const DocChangeRecorder&) = delete;
    DocChangeRecorder& operator=(const DocChangeRecorder&) = delete;

    void OnDocChange(const DocChange& change) override
    {
        changes.push_back(change);
        if (on_change)
            on_change(change);
    }
    // How many notices of the kind were heard.
    int Count(DocChangeKind kind) const
    {
        int n = 0;
        for (const DocChange& c : changes)
            n += c.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<DocChange> changes;
    // Called after each notice is recorded (null: nothing).
    void (*on_change)(const DocChange&) = nullptr;
};
