// Shared pieces of the frame tests: a recording window for the routed
// messages and a document with the fake hosts and a settings folder.
#pragma once

#include "shell/frame/FrameRouter.h"

#include "tests/document/DocumentTestSupport.h"

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

#include <ostream>
#include <string>
#include <vector>

namespace frametest {

struct Received {
    std::string who;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Received&) const = default;
};

// How a failure shows a logged message.
inline void PrintTo(const Received& r, std::ostream* os)
{
    *os << "{" << r.who << ", message " << r.message << ", wParam " << r.wParam << ", lParam " << r.lParam << "}";
}

// A change notice as the log holds it among the messages: this number, the
// sender as the wParam, the kind as the lParam.
inline constexpr uint32_t kDocChangeLogged = 0xD0C;

// Appends every message and change notice it gets to a shared log under its
// name.
class RecordingWindow : public frame::AppWindow {
public:
    RecordingWindow(std::string name, std::vector<Received>& log) : name_(std::move(name)), log_(log) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log_.push_back({name_, message, wParam, lParam});
        return 0;
    }
    void OnDocChange(const DocChange& change) override
    {
        log_.push_back({name_, kDocChangeLogged, reinterpret_cast<uintptr_t>(change.sender),
                        static_cast<intptr_t>(change.kind)});
    }

private:
    std::string name_;
    std::vector<Received>& log_;
};

inline std::vector<std::string> Names(const std::vector<Received>& log, uint32_t message)
{
    std::vector<std::string> names;
    for (const Received& r : log)
        if (r.message == message)
            names.push_back(r.who);
    return names;
}

// Answers a file chooser with `path`, once per chooser (`accepting` holds the
// one being answered): the whole path goes into its name box, which the
// chooser reads as the chosen file however far its folder listing has got,
// and the chooser ends queued, so that the program's questions that follow
// find the answering timer free. False when `chooser` was answered already
// or has no name box yet.
inline bool AnswerFileChooser(QFileDialog* chooser, const QString& path, QPointer<QFileDialog>& accepting)
{
    if (chooser == accepting)
        return false;
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr)
        return false;
    name->setText(path);
    accepting = chooser;
    // The chooser may still fill its name box as it comes up (the folder
    // it reads): the name is typed again right before the chooser ends.
    QMetaObject::invokeMethod(
        chooser,
        [chooser = QPointer<QDialog>(chooser), name = QPointer<QLineEdit>(name), path]() {
            if (chooser.isNull())
                return;
            if (!name.isNull() && name->text() != path)
                name->setText(path);
            chooser->done(QDialog::Accepted);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace frametest
