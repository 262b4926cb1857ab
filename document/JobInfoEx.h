// The job of the document's task-file syncs: a CJobInfo whose cancel test
// follows the start-up (a click on the splash window cancels the start-up
// sync). Held through JobInfoExPtr.
#pragma once

#include "sync/JobInfo.h"

#include <memory>

class CJobInfoEx : public CJobInfo {
public:
    // True while the start-up has not finished opening its files
    // (IsProgramReady() false) and the user cancelled the start-up sync on
    // the splash window (DocumentHost::IsSplashCancelled).
    bool IsCanceled() const override;
};

using JobInfoExPtr = std::shared_ptr<CJobInfoEx>;
