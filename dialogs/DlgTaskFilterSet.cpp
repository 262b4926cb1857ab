/*
 * Lets the user maintain a list of filters held in set_, with the tree widget as a mere view of
 * it. Each operation changes set_ first and then calls FillList, which rebuilds the rows and
 * refreshes the buttons, so row numbers and set indexes agree. Nothing reaches path_ until
 * accept(), which leads through OnOK to SaveSet. Run either shows the list or, for a preselected
 * filter, goes straight to the editor and the same accept().
 */
#include "dialogs/DlgTaskFilterSet.h"

#include "document/DocChange.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DlgTaskFilter.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/text/Unicode.h"
#include "shell/FileDialogFolder.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

const QString kFileFilter = QStringLiteral("Filter Files (*.vflt);;All Files (*)");

} // namespace

CDlgTaskFilterSet::CDlgTaskFilterSet(QWidget* parent, const std::wstring& path)
    : QDialog(parent), path_(path.empty() ? GetFilterFilePath() : path)
{
    setObjectName(QStringLiteral("DlgTaskFilterSet"));
    setWindowTitle(QStringLiteral("フィルタ"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("filters"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("条件")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setSectionsClickable(false);
    list_->setColumnWidth(0, 100);
    list_->setColumnWidth(1, 300);
    list_->setMinimumSize(420, 220);
    // Brings the list's key presses to eventFilter, which handles Insert and Delete.
    list_->installEventFilter(this);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this a focused button would take over Enter; now Enter stays with the default
        // button, OK.
        b->setAutoDefault(false);
        return b;
    };
    add_ = button(QStringLiteral("追加"), "add");
    delete_ = button(QStringLiteral("削除"), "delete");
    edit_ = button(QStringLiteral("編集"), "edit");
    up_ = button(QStringLiteral("↑"), "up");
    down_ = button(QStringLiteral("↓"), "down");
    export_ = button(QStringLiteral("書き出し"), "export");
    import_ = button(QStringLiteral("読み込み"), "import");
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    cancel_ = button(QStringLiteral("キャンセル"), "cancel");
    help_ = MakeHelpButton(L"::/howto_flt.htm#fltset_dlg", this);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add_, delete_, edit_, up_, down_, export_, import_})
        side->addWidget(b);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("チャートビューでフィルタ名のタブを右クリックすると、\n"
                                                "設定ウィンドウを直接開くことが出来ます。"),
                                 this),
                      1);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    bottom->addWidget(help_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(add_, &QPushButton::clicked, this, [this]() { OnAdd(); });
    connect(edit_, &QPushButton::clicked, this, [this]() { OnEdit(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this]() { OnEdit(); });
    connect(delete_, &QPushButton::clicked, this, [this]() { OnDelete(); });
    connect(up_, &QPushButton::clicked, this, [this]() { OnUp(); });
    connect(down_, &QPushButton::clicked, this, [this]() { OnDown(); });
    connect(export_, &QPushButton::clicked, this, [this]() { OnExport(); });
    connect(import_, &QPushButton::clicked, this, [this]() { OnImport(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this]() { UpdateButtons(); });
    // accept is virtual, so this reaches the override and saves through OnOK before the dialog
    // closes.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // A missing file is an empty set; one that exists but does not read is
    // kept (see SaveSet) and the user is told.
    if (!set_.Load(path_) && FileExists(path_)) {
        // Drops whatever the failed load may have left, so the user starts from an empty list. The
        // flag makes SaveSet keep the old file.
        set_.Clear();
        damaged_ = true;
        ShowSystemMessageBox(L"",
                             L"フィルタ設定ファイルを読み込めませんでした。\n" + path_ +
                                 L"\n\n保存すると、読み込めなかったファイルは「" + GetPathFileName(path_) +
                                 L".bak」として残されます。",
                             MsgIcon::Warning, MsgButtons::Ok);
    }
    FillList();
}

CDlgTaskFilterSet::~CDlgTaskFilterSet() = default;

// Describes only the first top-level condition and adds " 他" when there are more: conditions A, B
// and C give "A 他". A filter without a root or without conditions gives an empty text.
std::wstring CDlgTaskFilterSet::ConditionSummary(const CTaskFilter& filter)
{
    const TaskFilterConditionPtr& root = filter.GetRoot();
    if (!root || root->children.empty())
        return std::wstring();
    std::wstring text = root->children.front()->GetDescription();
    if (root->children.size() > 1)
        text += L" 他";
    return text;
}

// Joins folder and name with exactly one slash: "/a" and "/a/" both give
// "/a/Vornフィルタ設定(...).vflt". An empty folder gives the bare name, not a path at the root. The
// local time, to the second, keeps successive exports apart.
std::wstring CDlgTaskFilterSet::ExportFileName(const std::wstring& folder)
{
    const DateValue now = DateValue::Now();
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L"(%04d-%02d-%02d %02d%02d%02d)", now.GetYear(), now.GetMonth(), now.GetDay(),
                  now.GetHour(), now.GetMinute(), now.GetSecond());
    std::wstring name = folder;
    if (!name.empty() && name.back() != L'/')
        name += L'/';
    return name + L"Vornフィルタ設定" + stamp + L".vflt";
}

int CDlgTaskFilterSet::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

// Clamps an index past the end to the last row, which OnAdd and OnDelete rely on. A negative
// index, or an empty list, clears the selection instead.
void CDlgTaskFilterSet::SelectRow(int index)
{
    const int count = list_->topLevelItemCount();
    if (index >= count)
        index = count - 1;
    if (index < 0) {
        list_->clearSelection();
        return;
    }
    QTreeWidgetItem* item = list_->topLevelItem(index);
    list_->setCurrentItem(item);
    item->setSelected(true);
    list_->scrollToItem(item);
}

// Rebuilds all rows from the set and keeps the selection by filter, not by row number, so it can
// follow a filter that has moved. If that filter is gone, nothing is selected.
void CDlgTaskFilterSet::FillList()
{
    // Used only for comparing addresses and never dereferenced, since the filter may already have
    // been removed from the set.
    const void* remembered = nullptr;
    if (const int row = SelectedRow(); row >= 0)
        remembered = list_->topLevelItem(row)->data(0, Qt::UserRole).value<void*>();
    // Clearing and reselecting would otherwise run UpdateButtons on a half-built list; it is
    // called once at the end instead.
    list_->blockSignals(true);
    list_->clear();
    QTreeWidgetItem* reselect = nullptr;
    for (int i = 0; i < set_.GetCount(); ++i) {
        const TaskFilterPtr filter = set_.Get(i);
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, Q(filter->name));
        item->setText(1, Q(ConditionSummary(*filter)));
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(filter.get())));
        if (filter.get() == remembered)
            reselect = item;
    }
    if (reselect != nullptr) {
        list_->setCurrentItem(reselect);
        reselect->setSelected(true);
    }
    list_->blockSignals(false);
    UpdateButtons();
}

// Needed after each change of the set or the selection. Up and Down depend on the number of
// filters, not on the row, so they stay enabled on the first and last rows too.
void CDlgTaskFilterSet::UpdateButtons()
{
    const bool selected = SelectedRow() >= 0;
    add_->setEnabled(set_.GetCount() < kMaxFilters);
    delete_->setEnabled(selected);
    edit_->setEnabled(selected);
    up_->setEnabled(selected && set_.GetCount() >= 2);
    down_->setEnabled(selected && set_.GetCount() >= 2);
}

bool CDlgTaskFilterSet::RunEditor(CDlgTaskFilter& editor)
{
    if (run_editor_)
        return run_editor_(editor);
    return editor.exec() == QDialog::Accepted;
}

// Returns true only when a filter was added; RunPreselected uses that to decide whether to save.
bool CDlgTaskFilterSet::OnAdd()
{
    // The disabled button is not enough, as the Insert key and RunPreselected come here directly.
    if (set_.GetCount() >= kMaxFilters)
        return false;
    CDlgTaskFilter editor(this);
    if (!RunEditor(editor))
        return false;
    const TaskFilterPtr copy = CTaskFilter::Clone(*editor.Filter());
    set_.Insert(*copy, -1);
    FillList();
    // The count is one past the last row and is clamped: with 4 filters, 4 becomes row 3.
    SelectRow(set_.GetCount());
    return true;
}

// The editor works on a clone, so cancelling it leaves the set as it was. A double click also
// leads here.
void CDlgTaskFilterSet::OnEdit()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    CDlgTaskFilter editor(this);
    editor.SetFilter(CTaskFilter::Clone(*set_.Get(row)));
    if (RunEditor(editor))
        set_.Replace(*editor.Filter(), row);
    FillList();
}

void CDlgTaskFilterSet::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    set_.Remove(row);
    FillList();
    // Selects the filter that moved into the gap, or the new last one: deleting row 2 of 3 asks
    // for row 2 and gets row 1.
    SelectRow(row);
}

// The target passed is row - 2, while OnDown passes row + 1: from row 3 these are 1 and 4. The two
// follow Move's convention for targets, so check it before changing either. No bounds are tested
// here.
void CDlgTaskFilterSet::OnUp()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    set_.Move(row, row - 2);
    FillList();
}

// Like OnUp, leaves the reselection to FillList, which looks for the filter's address rather than
// its old row.
void CDlgTaskFilterSet::OnDown()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    set_.Move(row, row + 1);
    FillList();
}

// Writes the set as it stands in the dialog, including changes not yet saved with OK. Neither
// path_ nor the damaged state is touched.
void CDlgTaskFilterSet::OnExport()
{
    const std::wstring suggested =
        ExportFileName(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdWString());
    std::wstring path;
    if (choose_save_) {
        path = choose_save_(suggested);
    } else {
        path = QFileDialog::getSaveFileName(nullptr, QString(), Q(suggested), kFileFilter).toStdWString();
        // Looks for a dot in the file name only: "/a.b/set" becomes "/a.b/set.vflt", while
        // "/a/set.xml" stays. Without a slash, npos + 1 wraps to 0 and the whole path is searched.
        // A path from choose_save_ is taken as it is.
        if (!path.empty() && path.find(L'.', path.rfind(L'/') + 1) == std::wstring::npos)
            path += L".vflt";
    }
    if (path.empty())
        return;
    if (!set_.Save(path))
        ShowSystemMessageBox(L"", L"フィルタ設定を書き出せませんでした。\n" + path, MsgIcon::Error, MsgButtons::Ok);
}

// Merges a file into the working set; like other edits, the result is written to path_ only on OK.
void CDlgTaskFilterSet::OnImport()
{
    std::wstring path;
    if (choose_open_)
        path = choose_open_();
    else
        path = QFileDialog::getOpenFileName(nullptr, QString(), FileDialogFolder(), kFileFilter).toStdWString();
    if (path.empty())
        return;
    // A filter of a name the list holds would be a second tab of that name.
    const FilterImport result = set_.Import(path);
    FillList();
    // A file that brought nothing in says why, so that nobody takes it for
    // filters that are all held already.
    std::wstring cause;
    // Success returns at once; the other results leave the switch with a cause and share the
    // message below.
    switch (result) {
    case FilterImport::Imported: return;
    case FilterImport::Unreadable: cause = L"ファイルを読み取れませんでした。"; break;
    case FilterImport::Malformed: cause = L"ファイル形式が異なるか破損している為、読込が行なえません。"; break;
    case FilterImport::NotFilterFile: cause = L"フィルタ設定ファイル (拡張子 .vflt) ではありません。"; break;
    }
    ShowSystemMessageBox(L"", L"フィルタ設定を読み込めません。\n(" + path + L")\n\n" + cause, MsgIcon::Error,
                         MsgButtons::Ok);
}

// The order matters: the unreadable file is copied first, and if that copy fails nothing is
// written, so its content is not lost.
bool CDlgTaskFilterSet::SaveSet()
{
    if (damaged_ && FileExists(path_)) {
        // The file that did not read stays beside the new one.
        std::string bytes;
        if (!vt::ReadWholeFile(NativePath(path_), bytes) || !vt::WritePrivateFileReplacing(NativePath(path_ + L".bak"), bytes)) {
            ShowSystemMessageBox(L"", L"読み込めなかったフィルタ設定ファイルを残せないため、保存を中止しました。\n" + path_,
                                 MsgIcon::Error, MsgButtons::Ok);
            return false;
        }
        // Once the copy exists, a retry after a failed save does not copy again over the .bak
        // file.
        damaged_ = false;
    }
    if (!set_.Save(path_)) {
        ShowSystemMessageBox(L"", L"フィルタ設定を保存できませんでした。\n" + path_, MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    return true;
}

// Announces only after a successful write, because listeners read the set from the file.
void CDlgTaskFilterSet::OnOK()
{
    if (!SaveSet())
        return;
    AnnounceSettingsChanged(this);
    // Calls the base explicitly; the override of accept would come back to OnOK without end.
    QDialog::accept();
}

// Returning true means the run is over, not that anything was saved: a cancelled new filter
// returns true as well.
bool CDlgTaskFilterSet::RunPreselected()
{
    if (preselected_ == kNewFilter) {
        if (OnAdd())
            accept();
        return true;
    }
    // An index beyond the list, such as that of a filter no longer in the file, falls back to
    // showing the list.
    if (preselected_ == -1 || preselected_ >= list_->topLevelItemCount())
        return false;
    SelectRow(preselected_);
    OnEdit();
    // Runs even when the editor was cancelled, so the unchanged set is then saved and announced
    // too.
    accept();
    return true;
}

int CDlgTaskFilterSet::Run()
{
    // Without exec() the result is still the initial Rejected, unless accept() got past the save.
    if (RunPreselected())
        return result();
    return exec();
}

// Both keys are consumed even when nothing happens, for instance Delete without a selection, so
// the tree never sees them.
bool CDlgTaskFilterSet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            OnAdd();
            return true;
        }
        if (key == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
