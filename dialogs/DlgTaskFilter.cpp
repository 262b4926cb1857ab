#include "dialogs/DlgTaskFilter.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/DlgTaskFilterPaneDate.h"
#include "dialogs/DlgTaskFilterPaneDate2.h"
#include "dialogs/DlgTaskFilterPaneMonth.h"
#include "dialogs/DlgTaskFilterPanePriority.h"
#include "dialogs/DlgTaskFilterPaneState.h"
#include "dialogs/DlgTaskFilterPaneText.h"
#include "dialogs/DlgTaskFilterPaneTimestamp.h"
#include "foundation/app/UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

CTaskFilterCondition* ConditionOf(const QTreeWidgetItem* item)
{
    return item == nullptr ? nullptr : static_cast<CTaskFilterCondition*>(item->data(0, Qt::UserRole).value<void*>());
}

} // namespace

CDlgTaskFilter::CDlgTaskFilter(QWidget* parent) : QDialog(parent), filter_(CTaskFilter::Create())
{
    setObjectName(QStringLiteral("DlgTaskFilter"));
    setWindowTitle(QStringLiteral("フィルタ - 詳細"));

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setMaxLength(80);
    remove_empty_ = new QCheckBox(QStringLiteral("空のフォルダを表示しない"), this);
    remove_empty_->setObjectName(QStringLiteral("removeEmpty"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("名称"), this));
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(remove_empty_);

    auto* group = new QGroupBox(QStringLiteral("条件"), this);
    kinds_ = new QComboBox(group);
    kinds_->setObjectName(QStringLiteral("kind"));
    stack_ = new QStackedWidget(group);
    AddPane<CDlgTaskFilterPaneText>();
    AddPane<CDlgTaskFilterPaneState>();
    AddPane<CDlgTaskFilterPaneDate>();
    AddPane<CDlgTaskFilterPaneDate2>();
    AddPane<CDlgTaskFilterPaneMonth>();
    AddPane<CDlgTaskFilterPanePriority>();
    AddPane<CDlgTaskFilterPaneTimestamp>();
    add_or_ = new QPushButton(QStringLiteral("↓ 追加(OR)"), group);
    add_or_->setObjectName(QStringLiteral("addOr"));
    add_and_ = new QPushButton(QStringLiteral("→ 絞込条件として追加(AND)"), group);
    add_and_->setObjectName(QStringLiteral("addAnd"));
    replace_ = new QPushButton(QStringLiteral("置換"), group);
    replace_->setObjectName(QStringLiteral("replace"));
    delete_ = new QPushButton(QStringLiteral("削除"), group);
    delete_->setObjectName(QStringLiteral("delete"));
    for (QPushButton* b : {add_or_, add_and_, replace_, delete_})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_or_);
    buttons->addWidget(add_and_);
    buttons->addWidget(replace_);
    buttons->addStretch(1);
    buttons->addWidget(delete_);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(kinds_, 0, Qt::AlignLeft);
    groupLayout->addWidget(stack_);
    groupLayout->addLayout(buttons);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setMinimumHeight(160);
    tree_->installEventFilter(this);

    const OkCancelHelp bottom = MakeOkCancelHelp(this, L"::/howto_flt.htm#flt_dlg");
    ok_ = bottom.ok;
    cancel_ = bottom.cancel;
    help_ = bottom.help;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(group);
    layout->addWidget(tree_, 1);
    layout->addLayout(bottom.row);

    connect(kinds_, &QComboBox::activated, this, [this](int index) { SelectKind(index); });
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this]() {
        if (!rebuilding_)
            LoadSelectedIntoPane();
    });
    connect(add_or_, &QPushButton::clicked, this, [this]() { OnAddOr(); });
    connect(add_and_, &QPushButton::clicked, this, [this]() { OnAddAnd(); });
    connect(replace_, &QPushButton::clicked, this, [this]() { OnReplace(); });
    connect(delete_, &QPushButton::clicked, this, [this]() { OnDelete(); });

    LoadFilter();
}

CDlgTaskFilter::~CDlgTaskFilter() = default;

template <class Pane>
int CDlgTaskFilter::AddPane()
{
    auto* pane = new Pane(stack_);
    stack_->addWidget(pane);
    panes_.push_back(pane);
    kinds_->addItem(pane->Caption());
    return PaneCount() - 1;
}

void CDlgTaskFilter::SetFilter(TaskFilterPtr filter)
{
    filter_ = filter ? std::move(filter) : CTaskFilter::Create();
    LoadFilter();
}

void CDlgTaskFilter::LoadFilter()
{
    name_->setText(filter_->name.empty() ? QStringLiteral("新しいフィルタ") : Q(filter_->name));
    remove_empty_->setChecked(filter_->remove_empty);
    SelectKind(0);
    RebuildTree(nullptr);
    if (QTreeWidgetItem* first = tree_->topLevelItem(0)) {
        tree_->setCurrentItem(first);
        LoadSelectedIntoPane();
    }
}

void CDlgTaskFilter::SelectKind(int index)
{
    if (index < 0 || index >= PaneCount())
        return;
    current_ = index;
    kinds_->setCurrentIndex(index);
    stack_->setCurrentIndex(index);
}

CTaskFilterCondition* CDlgTaskFilter::SelectedCondition() const
{
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    return selected.isEmpty() ? nullptr : ConditionOf(selected.front());
}

bool CDlgTaskFilter::SelectCondition(const CTaskFilterCondition* condition)
{
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        if (ConditionOf(*it) == condition) {
            tree_->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void CDlgTaskFilter::InsertTreeItems(QTreeWidgetItem* parent, const CTaskFilterCondition& node)
{
    for (const TaskFilterConditionPtr& child : node.children) {
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, Q(child->GetDescription()));
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(child.get())));
        InsertTreeItems(item, *child);
        item->setExpanded(true);
    }
}

void CDlgTaskFilter::RebuildTree(const CTaskFilterCondition* select)
{
    const TaskFilterConditionPtr& root = filter_->GetRoot();
    if (!root)
        return;
    rebuilding_ = true;
    tree_->clear();
    InsertTreeItems(nullptr, *root);
    bool found = false;
    // Only the top-level items are looked for.
    for (int i = 0; i < tree_->topLevelItemCount() && select != nullptr; ++i) {
        QTreeWidgetItem* item = tree_->topLevelItem(i);
        if (ConditionOf(item) == select) {
            tree_->setCurrentItem(item);
            tree_->scrollToItem(item);
            found = true;
            break;
        }
    }
    if (!found)
        tree_->clearSelection();
    rebuilding_ = false;
    SetEditButtons(found);
}

void CDlgTaskFilter::SetEditButtons(bool on)
{
    add_and_->setEnabled(on);
    replace_->setEnabled(on);
}

void CDlgTaskFilter::LoadSelectedIntoPane()
{
    CTaskFilterCondition* selected = SelectedCondition();
    if (selected == nullptr)
        return;
    for (int i = 0; i < PaneCount(); ++i) {
        CDlgTaskFilterPane* pane = panes_[static_cast<size_t>(i)];
        TaskFilterConditionPtr condition = pane->Store();
        if (condition->GetType() == selected->GetType()) {
            condition->CopyFrom(*selected);
            pane->Load();
            SelectKind(i);
        }
    }
    SetEditButtons(true);
}

void CDlgTaskFilter::AddFromPane(bool asChild)
{
    CDlgTaskFilterPane* pane = panes_[static_cast<size_t>(current_)];
    if (!pane->Valid())
        return;
    CTaskFilterCondition* selected = SelectedCondition();
    if (asChild && selected == nullptr)
        return;
    const TaskFilterConditionPtr condition = pane->Store();
    const TaskFilterConditionPtr added = filter_->AddCondition(selected, condition.get(), asChild);
    RebuildTree(added.get());
}

void CDlgTaskFilter::ReplaceFromPane()
{
    CDlgTaskFilterPane* pane = panes_[static_cast<size_t>(current_)];
    if (!pane->Valid())
        return;
    CTaskFilterCondition* selected = SelectedCondition();
    if (selected == nullptr)
        return;
    const TaskFilterConditionPtr condition = pane->Store();
    TaskFilterConditionPtr parent;
    if (!filter_->GetRoot()->FindParent(selected, &parent) || !parent)
        return;
    const TaskFilterConditionPtr copy = parent->InsertChild(condition.get(), selected);
    RebuildTree(copy.get());
}

void CDlgTaskFilter::OnDelete()
{
    const TaskFilterConditionPtr& root = filter_->GetRoot();
    CTaskFilterCondition* selected = SelectedCondition();
    if (!root || selected == nullptr)
        return;
    RemoveCondition(selected);
    RebuildTree(nullptr);
}

bool CDlgTaskFilter::RemoveCondition(const CTaskFilterCondition* condition)
{
    const std::function<bool(CTaskFilterCondition&)> removeBelow = [&](CTaskFilterCondition& node) {
        auto& list = node.children;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == condition) {
                list.erase(it);
                return true;
            }
            if (removeBelow(**it))
                return true;
        }
        return false;
    };
    const TaskFilterConditionPtr& root = filter_->GetRoot();
    return root && removeBelow(*root);
}

bool CDlgTaskFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDelete();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgTaskFilter::accept() { OnOK(); }

void CDlgTaskFilter::OnOK()
{
    const std::wstring name = name_->text().toStdWString();
    if (name.empty()) {
        ShowSystemMessageBox(windowTitle().toStdWString(), L"名称が入力されていません", MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    filter_->name = name;
    filter_->remove_empty = remove_empty_->isChecked();
    CTaskFilterCondition* selected = SelectedCondition();
    const TaskFilterConditionPtr current = panes_[static_cast<size_t>(current_)]->Store();
    if (selected != nullptr && current && selected->GetDescription() != current->GetDescription()) {
        const std::wstring text = L"新しい条件を適用しますか？\n\n現在の条件\n" + selected->GetDescription() +
                                  L"\n\n新しい条件\n" + current->GetDescription();
        if (ShowSystemMessageBox(L"選択中の条件が変更されています", text, MsgIcon::Question, MsgButtons::YesNo) ==
            MsgAnswer::Yes) {
            TaskFilterConditionPtr parent;
            if (filter_->GetRoot()->FindParent(selected, &parent) && parent)
                parent->InsertChild(current.get(), selected);
        }
    }
    QDialog::accept();
}
