/*
 * Shows the record of the open file that holds the selected task and lets the user switch its
 * holiday calendar and its synchronisation. UpdatePage collects texts and switch states in locals
 * that start empty and off, then writes them to the controls, so a missing task clears the page
 * without a path of its own. The switch handlers get their task from EditableFileTask, change the
 * record, save through SaveAfterSwitch, reload the page and announce the change. Dialogs run
 * events, so a task found before one is looked up again after it. Layout places the controls by
 * hand and reports the needed height to the scroll host.
 */
#include "panes/PropPageFile.h"

#include "document/DocChange.h"
#include "panes/FilePageHost.h"
#include "panes/PageTexts.h"
#include "panes/ScrollWnd.h"
#include "view/ColorScheme.h"
#include "view/HyperLink.h"
#include "view/SharedChartObjects.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/OpenFileInfo.h"
#include "model/Task.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kLabelWidth = 64;
// 8 + 64 + 4 = 76, the left edge of the fields while no caption needs more than kLabelWidth.
// Layout uses it for the least page width and works out the real edge from the captions.
constexpr int kFieldLeft = kMargin + kLabelWidth + 4;
constexpr int kRowHeight = 22;
constexpr int kRowStep = 24;
constexpr int kNameTop = 10;
constexpr int kLocationTop = 46;
// Where the switches start while every field has its text beside its
// caption.
constexpr int kHolidayTop = kLocationTop + 5 * kRowStep + 12;
const QColor kSeparatorColour(110, 110, 110);

QLineEdit* ReadOnlyField(QWidget* parent, int id)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("edit%1").arg(id));
    field->setReadOnly(true);
    return field;
}

// Two pixels more than the text's advance, so that the last character is not cut.
int CaptionWidth(const QLabel& label) { return label.fontMetrics().horizontalAdvance(label.text()) + 2; }

// The width a read-only field needs to show its whole text: the text, the
// margins a line edit keeps on both sides, room for the cursor, and the
// field's frame.
int FieldWidthFor(const QLineEdit& field)
{
    constexpr int kLineEditMargin = 2;
    QStyleOptionFrame option;
    option.initFrom(&field);
    // initFrom does not fill in the frame width, and the style needs it to work out the contents
    // rectangle.
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    const QMargins margins = field.textMargins();
    // The last term is what the frame takes from the field's present width, so the sum does not
    // depend on how wide the field is now. A text of 100 pixels with a frame of 2 on both sides
    // and no text margins needs 100 + 1 + 4 + 4 = 109.
    return field.fontMetrics().horizontalAdvance(field.text()) + 1 + 2 * kLineEditMargin + margins.left() +
           margins.right() + (field.width() - contents.width());
}

// Without an application object access counts as not allowed.
bool InternetAccessAllowed()
{
    CVornApp* app = GetVornApp();
    return app != nullptr && app->GetProfile().Get(keys::SystemInternetAccess);
}

} // namespace

// The template height is that of a page with no field moved to a line of its own: kHolidayTop is
// 46 + 5 * 24 + 12 = 178, and 178 + 3 * 24 + 16 gives 266. Layout forms the same sum from the real
// position of the switches, so the two have to be changed together.
CPropPageFile::CPropPageFile(CVornDoc* doc, QWidget* parent)
    : CPropPage(kDialogId, QSize(240, kHolidayTop + 3 * kRowStep + 16), doc, parent),
      icon_(new QLabel(this)),
      name_(ReadOnlyField(this, 1196)),
      location_label_(new QLabel(QStringLiteral("場所:"), this)),
      location_(new QLabel(this)),
      link_(std::make_unique<CHyperLink>()),
      size_(ReadOnlyField(this, 1198)),
      created_(ReadOnlyField(this, 1199)),
      modified_(ReadOnlyField(this, 1200)),
      identification_(ReadOnlyField(this, 1212)),
      holiday_(new QCheckBox(QStringLiteral("休日設定を使用"), this)),
      sync_(new QCheckBox(QStringLiteral("Vornコネクト(ネット同期)"), this)),
      settings_(new QPushButton(QStringLiteral("設定..."), this))
{
    icon_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(20, 20));
    location_->setObjectName(QStringLiteral("static1235"));
    location_->setTextFormat(Qt::PlainText);
    // The order must match the fields array in Layout, which pairs caption and field by index.
    const char* const names[4] = {"サイズ:", "作成日時:", "更新日時:", "識別番号:"};
    for (int i = 0; i < 4; ++i)
        labels_[i] = new QLabel(QString::fromUtf8(names[i]), this);
    holiday_->setObjectName(QStringLiteral("check1210"));
    sync_->setObjectName(QStringLiteral("check1214"));
    settings_->setObjectName(QStringLiteral("button1265"));
    // The switches stay disabled until UpdatePage finds a task whose file may be changed.
    holiday_->setEnabled(false);
    sync_->setEnabled(false);
    settings_->setEnabled(false);
    // The clicks act on the record, then the page shows what the record holds.
    connect(holiday_, &QCheckBox::clicked, this, [this] { ToggleHoliday(); });
    // setChecked does not emit clicked, so UpdatePage can set the boxes without running a handler
    // and saving the file again.
    connect(sync_, &QCheckBox::clicked, this, [this] { ToggleSync(); });
    connect(settings_, &QPushButton::clicked, this, [this] { EditSyncSettings(); });

    resize(TemplateSize());
    // Layout and paintEvent do nothing before this is set. The controls exist by now, so the
    // Layout call below takes effect.
    initialised_ = true;
    SetLinkColours();
    link_->SetTarget(L"");
    link_->Attach(location_);
    // The folder's link is always underlined, through every reload and hover.
    link_->SetAlwaysUnderlined(true);
    Layout();
    UpdatePage();
}

CPropPageFile::~CPropPageFile() = default;

QString CPropPageFile::FieldText(int id) const
{
    switch (id) {
    case 1196: return name_->text();
    case 1235: return location_->text();
    case 1198: return size_->text();
    case 1199: return created_->text();
    case 1200: return modified_->text();
    case 1212: return identification_->text();
    default: return {};
    }
}

// The fields come from the file's record and not from the task's own data, so a changed task needs
// no reload here. A save arrives through OnDocumentSaved.
void CPropPageFile::OnModifiedTask(const void* sender) { (void)sender; }

void CPropPageFile::OnSelchangeTask(uintptr_t sender)
{
    (void)sender;
    UpdatePage();
}

void CPropPageFile::OnDocumentSaved() { UpdatePage(); }

void CPropPageFile::OnSettingsChanged()
{
    SetLinkColours();
    UpdatePage();
    // Setting an unchanged text gives the label no reason to redraw, while the link colours may be
    // new.
    location_->repaint();
}

void CPropPageFile::SetLinkColours()
{
    const ColorScheme& scheme = GetColorScheme();
    // Just the low 24 bits are passed on: 0x01336699 becomes 0x336699.
    const uint32_t link = scheme.GetRawColor(kColorLink) & 0xFFFFFFu;
    const uint32_t hover = scheme.GetRawColor(kColorLinkHover) & 0xFFFFFFu;
    // A visited folder looks like a new one.
    CHyperLink::SetColours(link, hover, link);
}

void CPropPageFile::UpdatePage()
{
    std::wstring name, location, size, created, modified, identification;
    bool holidayEnabled = false, holidayOn = false, syncEnabled = false, syncOn = false;
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    if (doc != nullptr && task != nullptr) {
        // The rights are those of the file node, not of the selected task: the switches belong to
        // the whole file.
        const bool readOnly = doc->IsTaskReadOnly(doc->GetFileNode(task));
        // For a task in the recycler just this name is shown; the other fields stay empty and the
        // switches disabled.
        if (doc->IsInRecycler(task)) {
            name = L"ごみ箱";
        } else {
            const OpenFileInfo& record = doc->GetFileInfo(task);
            if (IsRealFileId(record.id))
                identification = record.GetAttachmentFolder();
            if (!record.path.empty()) {
                location = GetPathFolder(record.path);
                // Trailing separators go, but one character is kept so that a root folder stays a
                // folder: "/a/b/" becomes "/a/b" and "/" stays "/".
                while (location.size() > 1 && (location.back() == L'/' || location.back() == L'\\'))
                    location.pop_back();
                name = GetPathFileName(record.path);
                if (!record.writable)
                    name += L" [読み取り専用]";
            }
            // A size of zero leaves the field empty instead of showing 0; the two times below are
            // treated alike when they are invalid or zero.
            if (record.size != 0)
                size = SizeDetailText(record.size);
            if (record.ct.IsValid() && record.ct.Value() != 0.0)
                created = DateTimeDetailText(record.ct);
            if (record.mt.IsValid() && record.mt.Value() != 0.0)
                modified = DateTimeDetailText(record.mt);
            holidayEnabled = !readOnly;
            holidayOn = record.dayval;
            CTask* current = doc->GetSelectedTask();
            // Synchronisation asks for more than a writable file node: at most one selected task,
            // which is not the recycler, in a file with a real id. Otherwise the box shows
            // unchecked even if record.inet is set, and the settings button is disabled with it.
            if (doc->selection.size() <= 1 && current != nullptr && current->type != L"recycler" &&
                IsRealFileId(doc->GetFileInfo(current).id)) {
                syncEnabled = !readOnly;
                syncOn = record.inet;
            }
        }
    }
    name_->setText(QString::fromStdWString(name));
    location_->setText(QString::fromStdWString(location));
    // The target is the same text as the label, without trailing separators; an empty one leaves
    // the link without a folder.
    link_->SetTarget(location);
    size_->setText(QString::fromStdWString(size));
    created_->setText(QString::fromStdWString(created));
    modified_->setText(QString::fromStdWString(modified));
    identification_->setText(QString::fromStdWString(identification));
    holiday_->setEnabled(holidayEnabled);
    holiday_->setChecked(holidayOn);
    sync_->setEnabled(syncEnabled);
    sync_->setChecked(syncOn);
    settings_->setEnabled(syncEnabled);
}

CTask* CPropPageFile::EditableFileTask() const
{
    CVornDoc* doc = Document();
    CTask* task = doc != nullptr ? doc->GetSelectedTask() : nullptr;
    if (task == nullptr)
        return nullptr;
    // The root has no file node; a file node that is read-only takes no change.
    CTask* fileNode = doc->GetFileNode(task);
    // The file node serves for the checks alone. What is returned is the selected task itself, and
    // the callers reach the record through GetFileInfo.
    if (fileNode == nullptr || doc->IsTaskReadOnly(fileNode) || doc->IsInRecycler(task))
        return nullptr;
    return task;
}

// Needs a document and a selected task, as neither is checked here. The record must already hold
// its new values, because the save happens inside.
void CPropPageFile::SaveAfterSwitch()
{
    CVornDoc* doc = Document();
    CTask* task = doc->GetSelectedTask();
    doc->ClearUndo();
    // The file reads as changed until the save succeeds: a save that fails
    // or is declined leaves it to the next save or the close question.
    doc->CountFileChange(doc->GetFileNode(task));
    GetFilePageHost().SaveCurrentFile();
}

void CPropPageFile::ToggleHoliday()
{
    CTask* task = EditableFileTask();
    // The click has already flipped the box, so a refused change reloads the page to show the
    // record's state again. ToggleSync does the same.
    if (task == nullptr) {
        UpdatePage();
        return;
    }
    CVornDoc* doc = Document();
    OpenFileInfo& record = doc->GetFileInfo(task);
    // The record's own value is inverted; the state of the box is not read.
    record.dayval = !record.dayval;
    // The calendar gets its default rules and today's date anew on switching off as well as on,
    // and then takes over the switch. A record without a calendar just changes its flag.
    if (record.calendar) {
        record.calendar->LoadDefault();
        record.calendar->UpdateToday();
        record.calendar->SetEnabled(record.dayval);
    }
    SaveAfterSwitch();
    // The cache is dropped before the page and the listeners of the announcement read the tasks
    // again.
    doc->ResetTaskCache();
    UpdatePage();
    AnnounceSettingsChanged(static_cast<const CPropPage*>(this));
}

void CPropPageFile::ToggleSync()
{
    CTask* task = EditableFileTask();
    if (task == nullptr) {
        UpdatePage();
        return;
    }
    CVornDoc* doc = Document();
    // A copy of the record's fields: the dialog runs events.
    bool inet = doc->GetFileInfo(task).inet;
    std::wstring descriptor = doc->GetFileInfo(task).server;
    // The server is asked for only when switching on without one. Switching off, or on with a
    // stored server, goes ahead without the dialog.
    if (!inet && descriptor.empty()) {
        if (!GetFilePageHost().EditServerSetting(descriptor, this)) {
            UpdatePage();
            return;
        }
        // The dialog may have run events: the task is looked up again.
        if (EditableFileTask() != task) {
            UpdatePage();
            return;
        }
    }
    // The reference is fetched after the dialog, not held across it, since the events run there
    // may change the document.
    OpenFileInfo& record = doc->GetFileInfo(task);
    record.server = descriptor;
    // A synchronised file is switched off. One that was not is switched on only if a server is now
    // known: a dialog accepted with an empty description leaves it off. The server text is kept
    // when switching off, so the next switch on need not ask.
    record.inet = !inet && !descriptor.empty();
    // The server holds none of the file's attachments yet.
    if (record.inet)
        doc->NoteAttachmentsDueForUpload(doc->GetFileNode(task));
    // The missing permission does not take the switch back: inet stays set and is saved, and the
    // answer just decides whether the help page opens.
    if (record.inet && !InternetAccessAllowed()) {
        const MsgAnswer answer =
            ShowSystemMessageBox(L"インターネット同期",
                                 L"この機能を使用するにはインターネット接続の許可が必要です。\nヘルプを表示しますか？",
                                 MsgIcon::Question, MsgButtons::YesNo);
        if (answer == MsgAnswer::Yes)
            GetFilePageHost().OpenHelpPage(L"howto_netsync.htm");
    }
    SaveAfterSwitch();
    UpdatePage();
    AnnounceTasksChanged(static_cast<const CPropPage*>(this));
}

void CPropPageFile::EditSyncSettings()
{
    CTask* task = EditableFileTask();
    if (task == nullptr)
        return;
    bool changed = false;
    // Remembered before the dialog, which may change the flag, so that a file synchronised just
    // now can be told from one that already was.
    const bool wasSynchronised = Document()->GetFileInfo(task).inet;
    // A cancelled dialog, or one accepted without a change, saves nothing and keeps the undo
    // steps.
    if (GetFilePageHost().EditSyncSettings(task, changed, this) && changed) {
        CVornDoc* doc = Document();
        // The dialog may have run events: the task is looked up again. A
        // file that has just been made synchronised has none of its
        // attachments on the server yet.
        if (!wasSynchronised && EditableFileTask() == task && doc->GetFileInfo(task).inet)
            doc->NoteAttachmentsDueForUpload(doc->GetFileNode(task));
        doc->ClearUndo();
        if (CTask* current = doc->GetSelectedTask())
            doc->CountFileChange(doc->GetFileNode(current));
        GetFilePageHost().SaveCurrentFile();
    }
}

void CPropPageFile::resizeEvent(QResizeEvent* event)
{
    CPropPage::resizeEvent(event);
    Layout();
}

void CPropPageFile::Layout()
{
    if (!initialised_)
        return;
    // The lower bound of 76 + 20 = 96 keeps the widths below positive however narrow the page
    // gets. At a width of 240 the right edge is 232.
    const int right = std::max(kFieldLeft + 20, width() - kMargin);
    // The captions' column is as wide as its longest caption needs in the
    // page's font.
    int captionWidth = kLabelWidth;
    captionWidth = std::max(captionWidth, CaptionWidth(*location_label_));
    for (const QLabel* label : labels_)
        captionWidth = std::max(captionWidth, CaptionWidth(*label));
    const int fieldLeft = kMargin + captionWidth + 4;
    icon_->setGeometry(kMargin, kNameTop + 1, 20, 20);
    name_->setGeometry(kMargin + 26, kNameTop, right - kMargin - 26, kRowHeight);
    location_label_->setGeometry(kMargin, kLocationTop, captionWidth, kRowHeight);
    location_->setGeometry(fieldLeft, kLocationTop, std::max(20, right - fieldLeft), kRowHeight);
    QLineEdit* fields[4] = {size_, created_, modified_, identification_};
    int top = kLocationTop + kRowStep;
    for (int i = 0; i < 4; ++i) {
        labels_[i]->setGeometry(kMargin, top, captionWidth, kRowHeight);
        // A text too long for the room beside its caption, which a line of
        // its own holds whole, takes the line below the caption.
        const int needed = FieldWidthFor(*fields[i]);
        // With right at 232 and fieldLeft at 76 there are 156 pixels beside the caption and 224 on
        // a line of its own. A text that needs 200 moves below; one that needs 230 would be cut
        // there too and stays beside its caption.
        if (needed > right - fieldLeft && needed <= right - kMargin) {
            top += kRowStep;
            fields[i]->setGeometry(kMargin, top, right - kMargin, kRowHeight);
        } else {
            fields[i]->setGeometry(fieldLeft, top, std::max(20, right - fieldLeft), kRowHeight);
        }
        // Its start shows, also when the end has no room.
        fields[i]->setCursorPosition(0);
        top += kRowStep;
    }
    // Without a moved field this is kHolidayTop, 178. A field on its own line pushes the switches
    // down by 24, and the height reported to the scroll host grows from 266 to 290.
    const int holidayTop = top + 12;
    holiday_->setGeometry(kMargin, holidayTop, right - kMargin, kRowHeight);
    sync_->setGeometry(kMargin, holidayTop + kRowStep, right - kMargin, kRowHeight);
    settings_->setGeometry(kMargin + 16, holidayTop + 2 * kRowStep + 2, 88, kRowHeight + 2);
    separators_ = {{QPoint(kMargin, kLocationTop - 5), QPoint(right, kLocationTop - 5)},
                   {QPoint(kMargin, holidayTop - 5), QPoint(right, holidayTop - 5)}};
    // The scroll host learns how tall the page has grown (or shrunk back).
    if (auto* host = dynamic_cast<CScrollWnd*>(parentWidget()))
        host->SetPageHeight(std::max(TemplateSize().height(), holidayTop + 3 * kRowStep + 16));
    // The separators are painted by the page and not by a child, so moving them needs a repaint.
    update();
}

void CPropPageFile::paintEvent(QPaintEvent* event)
{
    CPropPage::paintEvent(event);
    if (!initialised_)
        return;
    QPainter p(this);
    // A pen of width 0 is cosmetic: the line stays one pixel wide under any scaling.
    p.setPen(QPen(kSeparatorColour, 0));
    for (const auto& [from, to] : separators_)
        p.drawLine(from, to);
}
