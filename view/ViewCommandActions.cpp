#include "view/ViewCommandActions.h"

#include "view/ViewCommands.h"
#include "view/VornView.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

ViewCommandActions::ViewCommandActions(QWidget* owner, std::function<CVornView*()> target,
                                       std::function<void(int)> run)
    : target_(std::move(target)), run_(std::move(run))
{
    for (const viewcmd::ViewCommandInfo& c : viewcmd::ViewCommands()) {
        auto* action = new QAction(QString::fromWCharArray(c.text), owner);
        action->setObjectName(QStringLiteral("cmd%1").arg(c.id));
        action->setData(c.id);
        action->setCheckable(c.checkable);
        if (c.shortcut[0] != '\0') {
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(c.shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        const int id = c.id;
        QObject::connect(action, &QAction::triggered, action, [this, id]() {
            if (run_)
                run_(id);
            else
                Run(id);
        });
        actions_[c.id] = action;
        if (owner)
            owner->addAction(action);
    }
}

QAction* ViewCommandActions::Action(int id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

bool ViewCommandActions::Run(int id)
{
    CVornView* view = target_ ? target_() : nullptr;
    if (!view)
        return false;
    view->Cmd(id);
    Refresh();
    return true;
}

void ViewCommandActions::Refresh()
{
    CVornView* view = target_ ? target_() : nullptr;
    for (const auto& [id, action] : actions_) {
        const viewcmd::ViewCommandState state = view ? view->GetCommandState(id) : viewcmd::ViewCommandState{};
        if (action->isEnabled() != state.enabled)
            action->setEnabled(state.enabled);
        if (action->isCheckable() && action->isChecked() != state.checked)
            action->setChecked(state.checked);
        if (view && id >= viewcmd::kSortColumnFirst && id <= viewcmd::kSortColumnLast) {
            const std::vector<std::wstring>& captions = view->SortCaptions();
            const size_t index = static_cast<size_t>(id - viewcmd::kSortColumnFirst);
            const QString text = index < captions.size() ? QString::fromStdWString(captions[index]) : QStringLiteral("(error)");
            if (action->text() != text)
                action->setText(text);
        }
    }
}
