// The fixture of the attachment list and page tests: a document with one
// saved task file, its attachment store and the one-time folder in a
// temporary folder (AttachmentTest), the task selected, a main window that
// records the announcements, and a list host that answers the file dialog,
// the context menu and the drag.
#pragma once

#include "panes/AttachmentListHost.h"
#include "tests/document/AttachmentTestSupport.h"
#include "tests/panes/PageTestSupport.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace panestest {

// Answers the list's dialog, menu and drag; records what it was shown.
class FakeAttachmentListHost : public AttachmentListHost {
public:
    struct MenuItem {
        QString text;
        bool enabled;
    };
    std::vector<std::wstring> ChooseFiles(QWidget*) override
    {
        ++dialogs;
        return chosen;
    }
    QAction* RunMenu(QMenu& menu, const QPoint&) override
    {
        shown_menu.clear();
        QAction* pick = nullptr;
        for (QAction* action : menu.actions()) {
            shown_menu.push_back({action->text(), action->isEnabled()});
            if (action->data().toInt() == menu_answer)
                pick = action;
        }
        return pick;
    }
    bool RunDrag(QWidget*, QMimeData* data) override
    {
        std::unique_ptr<QMimeData> owned(data);
        drags.push_back(data->urls());
        return true;
    }

    std::vector<std::wstring> chosen;
    int dialogs = 0;
    int menu_answer = 0; // the command id picked; 0: none
    std::vector<MenuItem> shown_menu;
    std::vector<QList<QUrl>> drags;
};

class AttachmentPaneTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        Select(task_);
        SetAttachmentListHost(&list_host_);
    }
    void TearDown() override
    {
        SetAttachmentListHost(nullptr);
        AttachmentTest::TearDown();
    }
    void Select(CTask* task)
    {
        doc_->selection.clear();
        if (task != nullptr)
            doc_->selection.push_back(task);
    }
    // A picture file of the size (PNG or JPEG by the name's extension).
    std::wstring Picture(const std::string& name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const std::string path = dir_.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return WidePath(path);
    }
    size_t TaskModifiedNotices() const { return main_.Kinds().size(); }

    MainWindowRecorder main_;
    FakeAttachmentListHost list_host_;
};

} // namespace panestest
