// A help folder of empty pages with a host that records the pages opened,
// installed for the lifetime of the object.
#pragma once

#include "panes/HelpTopics.h"
#include "tests/support/TestSupport.h"

#include <QUrl>

#include <initializer_list>
#include <vector>

namespace testsupport {

class RecordingHelpFolder : public HelpHost {
public:
    explicit RecordingHelpFolder(std::initializer_list<const char*> pages)
    {
        for (const char* page : pages)
            WriteFile(folder_.file(page), "<html></html>");
        SetHelpFolder(folder_.Wide());
        SetHelpHost(this);
    }
    ~RecordingHelpFolder() override
    {
        SetHelpHost(nullptr);
        SetHelpFolder(L"");
    }
    RecordingHelpFolder(const RecordingHelpFolder&) = delete;
    RecordingHelpFolder& operator=(const RecordingHelpFolder&) = delete;

    bool OpenHelpPage(const QUrl& page) override
    {
        opened.push_back(page);
        return true;
    }
    std::vector<QUrl> opened;

private:
    TempDir folder_;
};

} // namespace testsupport
