// DefaultSizeFrame: the main window at its default size (1280 × 800),
// offscreen, with the program's own document host and installed dialogs,
// settings in a temporary folder. Open() builds it and lets the idle passes
// run; tests that first change the settings call it themselves.
#pragma once

#include "shell/frame/MainFrame.h"

#include "shell/frame/FrameDialogs.h"
#include "shell/frame/InstalledDialogs.h"
#include "shell/frame/QtHosts.h"

#include "panes/PageDialogs.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"

#include "tests/support/TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class DefaultSizeFrame : public ::testing::Test {
protected:
    DefaultSizeFrame()
        : registry_("VORN_REGISTRY_DIR", registryDir_.path()), dialogs_([this] { return frame_.get(); })
    {
    }

    void SetUp() override
    {
        folders::SetSettingsFolder(settings_.Wide());
        app_.SetStartupComplete(true);
        SetFrameDialogs(&dialogs_);
        SetPageDialogs(&dialogs_);
    }
    void TearDown() override
    {
        frame_.reset();
        doc_.reset();
        SetFrameDialogs(nullptr);
        SetPageDialogs(nullptr);
        folders::Reset();
    }

    void Open()
    {
        doc_ = std::make_unique<CVornDoc>();
        frame_ = std::make_unique<MainFrame>(doc_.get());
        docHost_.SetFrame(frame_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        ASSERT_TRUE(doc_->OnNewDocument());
        frame_->show();
        doc_->OpenStartup();
        Settle();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            frame_->OnIdleTasks();
            QApplication::processEvents();
        }
    }

    testsupport::TempDir settings_;
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    CVornApp app_;
    QtDocumentHost docHost_;
    ScopedDocumentHost scopedHost_{docHost_};
    InstalledDialogs dialogs_;
    std::unique_ptr<CVornDoc> doc_;
    std::unique_ptr<MainFrame> frame_;
};
