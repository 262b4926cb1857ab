/*
 * Builds one QAction per entry of the command table and keeps them in a map by command id. A
 * trigger goes either to the `run` handler or straight to Run, which passes the id to the target
 * view and then refreshes the whole set. The target view is asked for anew on each Run and Refresh
 * and is not stored.
 */
#include "view/ViewCommandActions.h"

#include "view/ViewCommands.h"
#include "view/VornView.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

void ViewCommandActions::SetPlainTexts(QAction* action, const QString& plain)
{
    QString shown = plain;
    shown.remove(QStringLiteral("..."));
    // Cuts a trailing mnemonic in brackets: "印刷(&P)..." becomes "印刷". Brackets without a "&" after
    // them belong to the text and stay.
    const int mnemonic = shown.indexOf(QLatin1Char('('));
    if (mnemonic > 0 && shown.indexOf(QLatin1Char('&'), mnemonic) > mnemonic)
        shown.truncate(mnemonic);
    shown.remove(QLatin1Char('&'));
    action->setIconText(shown);
    action->setToolTip(shown);
}

ViewCommandActions::ViewCommandActions(QWidget* owner, std::function<CVornView*()> target,
                                       std::function<void(int)> run)
    : target_(std::move(target)), run_(std::move(run))
{
    for (const viewcmd::ViewCommandInfo& c : viewcmd::ViewCommands()) {
        const QString plain = QString::fromWCharArray(c.text);
        // These keys are for display only and can exist without a shortcut: the rename command
        // shows F2 but registers none here.
        const QString keys = QString::fromStdWString(viewcmd::MenuKeyText(c.id));
        // The menus show the keys as written after the tab; the bars show
        // the text alone.
        auto* action = new QAction(keys.isEmpty() ? plain : plain + QLatin1Char('\t') + keys, owner);
        if (!keys.isEmpty())
            SetPlainTexts(action, plain);
        action->setObjectName(QStringLiteral("cmd%1").arg(c.id));
        action->setData(c.id);
        action->setCheckable(c.checkable);
        if (c.shortcut[0] != '\0') {
            // One entry may hold several accelerators: "Ctrl+X; Shift+Del" gives the action two.
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(c.shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        const int id = c.id;
        // The lambda holds `this` while the action belongs to `owner`, so this object must live as
        // long as its actions can be triggered.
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
    // Qt flips a checkable action before it emits triggered; this puts the mark back to what the
    // view reports.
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
        // setChecked emits toggled but not triggered, so a refresh does not run commands.
        if (action->isCheckable() && action->isChecked() != state.checked)
            action->setChecked(state.checked);
        // Captions are indexed from the first sort id: 33177 gives 0, the status, and 33180 gives
        // 3, user column 3. Replacing the whole text loses no key hint, as these entries have no
        // keys.
        if (view && id >= viewcmd::kSortColumnFirst && id <= viewcmd::kSortColumnLast) {
            const std::vector<std::wstring>& captions = view->SortCaptions();
            const size_t index = static_cast<size_t>(id - viewcmd::kSortColumnFirst);
            const QString text = index < captions.size() ? QString::fromStdWString(captions[index]) : QStringLiteral("(error)");
            if (action->text() != text)
                action->setText(text);
            // The status sort always stands in the menus; a user column's
            // only while that column is on.
            const bool shown = index == 0 || view->IsUserColumnEnabled(static_cast<int>(index));
            if (action->isVisible() != shown)
                action->setVisible(shown);
        }
    }
}
