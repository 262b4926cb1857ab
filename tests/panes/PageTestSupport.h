// The fixture of the task pages' tests: a document with one file and a few
// tasks (VornDocTest), a main window target that records the announcements,
// and the clicks that drive a page's controls.
#pragma once

#include "foundation/app/AppMessages.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/panes/PanesTestSupport.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

#include <vector>

namespace panestest {

// Records what reaches the main window and the change notices announced; it
// broadcasts nothing back.
class MainWindowRecorder : public AppMessageTarget, public DocChangeListener {
public:
    MainWindowRecorder() : previous_(GetMainWindowTarget())
    {
        SetMainWindowTarget(this);
        SubscribeDocChanges(this);
    }
    ~MainWindowRecorder() override
    {
        UnsubscribeDocChanges(this);
        SetMainWindowTarget(previous_);
    }
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        sent.push_back({"main", message, wParam, lParam});
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        posted.push_back({"main", message, wParam, lParam});
    }
    void OnDocChange(const DocChange& change) override
    {
        sent.push_back(panestest::LoggedChange("main", change));
        changes.push_back(change);
    }
    // The kinds of the change notices announced so far.
    std::vector<DocChangeKind> Kinds() const
    {
        std::vector<DocChangeKind> kinds;
        for (const DocChange& c : changes)
            kinds.push_back(c.kind);
        return kinds;
    }
    std::vector<Received> sent;
    std::vector<Received> posted;
    std::vector<DocChange> changes;

private:
    AppMessageTarget* previous_;
};

class TaskPageTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"計画", L"");
        task_ = AddTask(file_, L"作業");
        folder_ = AddTask(file_, L"まとめ", true);
    }
    void Select(CTask* task)
    {
        doc_->selection.clear();
        if (task != nullptr)
            doc_->selection.push_back(task);
    }
    // Shows the page in a window of its own, as the property pane does.
    void ShowPage(QWidget& page)
    {
        page.resize(360, std::max(page.height(), 400));
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        // On the indicator: a check box takes clicks only on its box and text.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    // Types the text key by key; characters beyond ASCII (full-width
    // digits) come as keys that carry their text.
    static void TypeText(QWidget* widget, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(widget, c.toLatin1());
                continue;
            }
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    size_t UndoSteps() const { return doc_->undo_list.size(); }

    MainWindowRecorder main_;
    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
    CTask* folder_ = nullptr;
};

// A date of the fixture's clock's calendar (TZ UTC, today 2024-05-10).
inline DateValue Day(int year, int month, int day) { return DateValue::FromDate(year, month, day); }

} // namespace panestest
