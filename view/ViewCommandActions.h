// ViewCommandActions: one QAction for each command of the task views
// (ViewCommands), made once and shared by menus, tool bars and accelerators.
// A triggered action runs the command in the view the target function names
// (the frame's active view); Refresh gives every action the enabled and
// checked state that view's update handler answers (all disabled without a
// view). UI thread only.
#pragma once

#include <QObject>

#include <functional>
#include <map>

class CVornView;
class QAction;
class QString;
class QWidget;

class ViewCommandActions {
public:
    // The actions are children of `owner` and added to it, so their
    // accelerators work in its window. With `run` a triggered action calls
    // it with the command id instead (the frame's command handler, which
    // comes back to Run).
    ViewCommandActions(QWidget* owner, std::function<CVornView*()> target, std::function<void(int)> run = {});

    QAction* Action(int id) const;
    const std::map<int, QAction*>& Actions() const { return actions_; }
    // Runs the command in the target view; false when there is none.
    bool Run(int id);
    void Refresh();
    // The text a tool bar shows for an action whose menu text carries its
    // keys after a tab: the text without mnemonic and keys.
    static void SetPlainTexts(QAction* action, const QString& plain);

private:
    std::function<CVornView*()> target_;
    std::function<void(int)> run_;
    std::map<int, QAction*> actions_;
};
