// MainFrame: the frame's own commands beyond the bars (focus, find, closing a
// file, exports, bulk operations, state buttons, settings toggles, dialogs,
// web pages), the find box with its history, the title and the user tool
// bars.
#include "shell/frame/MainFrame.h"

#include "document/DocChange.h"
#include "shell/CrashReport.h"
#include "shell/ShellHost.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/FrameTrace.h"
#include "shell/frame/FrameTitle.h"
#include "shell/frame/FrameViews.h"
#include "shell/frame/WebPages.h"

#include "panes/BarList.h"
#include "panes/HelpTopics.h"
#include "panes/ToDoItemInfo.h"

#include "document/AttachmentTransfers.h"
#include "document/BulkClearing.h"
#include "document/CsvImport.h"
#include "document/DocumentHost.h"
#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFiles.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/TextHelpers.h"
#include "model/Calendar.h"
#include "model/Task.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDockWidget>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>

#include <cwchar>
#include <string>
#include <vector>

using namespace frame;

namespace {

// The optimisation's question: what goes, what stays, and that it is final.
constexpr wchar_t kOptimizeQuestion[] = L"使用されていない添付ファイルデータを削除します。\n"
                                        L"ごみ箱のタスクや元に戻せる操作が使うデータは残ります。\n"
                                        L"同じ添付ファイルフォルダを使う他のタスクファイルが使うデータも残ります。\n"
                                        L"削除したデータは元に戻せません。";
// RunFrameCommand uses these values as case labels next to ids that come from the headers, such as
// kIdFindBox and kIdBegin. Two equal values in that one switch would not compile, so a new id has
// to differ from both sets.
constexpr int kIdFocusView = 32968;
constexpr int kIdFocusProperty = 32969;
constexpr int kIdFocusToDo = 32971;
constexpr int kIdFocusShortcut = 33068;
constexpr int kIdFocusNetwork = 33071;
constexpr int kIdAppTab = 32947;
constexpr int kIdFocusFinder = 32976;
constexpr int kIdFindBoxOwner = 130;
constexpr int kIdExportExcel = 32889;
constexpr int kIdExportCsv = 32985;
constexpr int kIdHolidays = 32791;
constexpr int kIdOptions = 32891;
constexpr int kIdMoveAll = 32910;
constexpr int kIdFilters = 33086;
constexpr int kIdTerms = 33054;
constexpr int kIdUpdate = 33093;
constexpr int kIdClearChecks = 32912;
constexpr int kIdClearActual = 33047;
constexpr int kIdClearStop = 33048;
constexpr int kIdUploadAll = 33127;
constexpr int kIdDownloadAll = 33125;
constexpr int kIdUserFolder = 33138;
constexpr int kIdCrashFolder = 33149;
constexpr int kIdToolDebug1 = 33142;
constexpr int kIdFirstUserToolBar = 59432;

// Suggests the document's file name without its last extension: "plan.v2.csv" becomes "plan.v2". A
// name whose last dot is its first character, like ".plan", stays whole, since cutting there would
// leave nothing. An unsaved document has an empty path and gets the untitled name.
std::wstring DefaultExportName(CVornDoc& doc)
{
    const std::wstring& path = doc.GetPathName();
    if (path.empty())
        return L"無題ファイル";
    std::wstring name = GetPathFileName(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// The To-Do pane's content, null before the panes exist.
CBarList* ToDoPane(QDockWidget* dock) { return dock != nullptr ? dynamic_cast<CBarList*>(dock->widget()) : nullptr; }

// Hands a folder to the desktop's file manager; on a desktop without one the
// user is told so, with the folder's path, as the help tells of a missing
// browser.
void OpenFolderOrTell(const std::wstring& folder)
{
    if (GetDocumentHost()->OpenWithDesktop(folder))
        return;
    ShowSystemMessageBox(L"Vorn.5 Professional", L"フォルダを開けませんでした。\n" + folder, MsgIcon::Warning,
                         MsgButtons::Ok);
}

bool FolderHasZip(const std::wstring& folder)
{
    std::vector<std::wstring> archives;
    ListFiles(archives, (folder.empty() || folder.back() == L'/' ? folder : folder + L"/") + L"*.zip", false);
    return !archives.empty();
}

} // namespace

// Any answer other than Yes counts as a refusal, so callers may run an irreversible step directly
// on a true result.
bool MainFrame::Confirm(const std::wstring& text, const std::wstring& title)
{
    return ShowSystemMessageBox(title, text, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

// Brings the pane into sight first and leaves the actual focus to the posted message, which each
// caller picks to match its pane. A pane that does not exist yet gets neither.
void MainFrame::FocusPane(FramePane pane, uint32_t message)
{
    QDockWidget* dock = Pane(pane);
    if (dock == nullptr)
        return;
    // isVisibleTo asks whether the dock itself is hidden within the frame. A plain isVisible would
    // also be false while the whole frame is hidden.
    if (!dock->isVisibleTo(this))
        dock->show();
    // A floating pane is a window of its own: it comes to the front and
    // takes the keyboard, so the keys never go to a pane nobody sees.
    if (dock->isFloating()) {
        dock->raise();
        dock->activateWindow();
    }
    router_.PostAppMessage(message, 0, 0);
}

// Makes a Property pane field apply its pending input before a command works on the tasks: the
// focus is taken away, which applies the text, and then given back. Save, save as, close and exit
// are left out, as are commands that change no task and any command during a running save.
// OnFileClose has its own step, LeaveFieldBeforeClose.
void MainFrame::LeaveFieldBeforeCommand(int id)
{
    if (id == kIdFileSave || id == kIdFileSaveAs || id == kIdFileClose || id == kIdAppExit || IsSaving() ||
        ChangesNoTask(id))
        return;
    // Fields outside the Property pane are left alone, and so is everything while a modal window
    // or a popup is open, because taking the focus then would disturb that window.
    QWidget* focus = QApplication::focusWidget();
    QDockWidget* property = Pane(FramePane::Property);
    if (focus == nullptr || property == nullptr || !property->isAncestorOf(focus) ||
        QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return;
    // Where the keys act in the field: a box's caret and selection, a
    // picker's section.
    auto* box = qobject_cast<QLineEdit*>(focus);
    // At most one of box and picker is set. Both may be null for another kind of field, which then
    // just loses and regains the focus.
    auto* picker = qobject_cast<QDateTimeEdit*>(focus);
    const QString text = box != nullptr ? box->text() : QString();
    const int caret = box != nullptr ? box->cursorPosition() : 0;
    const int selected = box != nullptr ? box->selectionStart() : -1;
    const int length = box != nullptr ? static_cast<int>(box->selectedText().size()) : 0;
    const QDateTimeEdit::Section section = picker != nullptr ? picker->currentSection() : QDateTimeEdit::NoSection;
    // Losing the focus runs the field's handlers, and these may rebuild the pane and delete the
    // widget. The guarded pointer turns null in that case; box and picker are raw pointers to the
    // same widget and may be used only after field has been tested.
    const QPointer<QWidget> field = focus;
    focus->clearFocus();
    // The field applied what was typed; the keys go on there, where they
    // acted.
    if (!field || !field->isVisible() || !field->isEnabled() || QApplication::focusWidget() != nullptr)
        return;
    // Reached only while nobody holds the focus. If applying the input moved the focus elsewhere,
    // it stays there.
    field->setFocus(Qt::OtherFocusReason);
    // Positions are restored only in unchanged text. If the field rewrote its text while applying
    // it, the old offsets could point at other characters.
    if (box != nullptr && box->text() == text) {
        // A caret at the start of the selection means it was made backwards, and a negative length
        // from its end rebuilds that. With characters 2 to 5 selected and the caret at 2, the call
        // is setSelection(5, -3); with the caret at 5 it is setSelection(2, 3). Extending with
        // Shift then goes on from the right end.
        if (selected >= 0 && length > 0)
            box->setSelection(caret == selected ? selected + length : selected, caret == selected ? -length : length);
        else
            box->setCursorPosition(caret);
    }
    if (picker != nullptr && section != QDateTimeEdit::NoSection)
        picker->setCurrentSection(section);
}

// Returns whether the id belongs to this switch, not whether anything happened: a cancelled
// dialog, a refused question or an absent document still gives true. The default branch alone
// gives false.
bool MainFrame::RunFrameCommand(int id)
{
    // Null without a document or a selected task, so the cases that use it test it first.
    CTask* first = doc_ ? doc_->GetSelectedTask() : nullptr;
    CProfile* profile = AppProfile();
    bool handled = true;
    switch (id) {
    case kIdFocusView: router_.PostAppMessage(UM_FOCUS_VIEW, 0, 0); break;
    case kIdFocusProperty: FocusPane(FramePane::Property, UM_FOCUS_PROPERTY); break;
    case kIdFocusToDo: FocusPane(FramePane::ToDo, UM_FOCUS_TODO); break;
    case kIdFocusShortcut: FocusPane(FramePane::Shortcut, UM_FOCUS_SHORTCUT); break;
    case kIdFocusNetwork: FocusPane(FramePane::Network, UM_FOCUS_NETWORK); break;
    // Switches between the task view and the Property pane. With the focus in some widget outside
    // the view it goes to the view; with the focus in the view, or with no focused widget at all,
    // it goes to the Property pane.
    case kIdAppTab:
        if (QApplication::focusWidget() != nullptr && !(views_host_ && views_host_->HasFocus()))
            router_.PostAppMessage(UM_FOCUS_VIEW, 0, 0);
        else
            FocusPane(FramePane::Property, UM_FOCUS_PROPERTY);
        break;
    case kIdFocusFinder:
        // The bar is shown first, since a box inside a hidden bar cannot receive the keys.
        if (find_box_ != nullptr) {
            if (!tool_bar_->isVisible())
                tool_bar_->show();
            find_box_->lineEdit()->setFocus();
        }
        break;
    case kIdFindBoxOwner:
    case kIdFindBox:
    case kIdEditFind:
        // The commit copies the box's text into search_text_ and the history, so it has to come
        // before the test below. An empty box is committed too but starts no search.
        UpdateFindComboBox(true, false);
        if (!search_text_.empty()) {
            // The request lives on the stack, which is enough because OnFind copies it into
            // last_find_ before doing anything else.
            FindRequest request;
            request.text = search_text_;
            OnFind(reinterpret_cast<uintptr_t>(&request));
        }
        break;
    // Zero means no new request: the search repeats with what last_find_ holds.
    case kIdFindNext: OnFind(0); break;
    case kIdFileClose: OnFileClose(); break;
    case kIdFileNew:
        // New adds an untitled file beside the open ones; the document's
        // question before reusing itself does not apply.
        if (doc_ != nullptr) {
            // The flag is off just around this one call. It has to be set back before the messages
            // go out, or later questions of the document would stay silent.
            doc_->save_prompts_on = false;
            doc_->OnNewDocument();
            doc_->save_prompts_on = true;
            AnnounceTasksChanged();
            router_.SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
            router_.PostAppMessage(UM_FILE_NEW_DONE, 0, 0);
        }
        break;
    // The exports and the import tell every failure themselves, in one box,
    // while its cause is still at hand: a box of the frame afterwards would
    // only repeat it, or name a stale error number.
    case kIdExportExcel:
        if (doc_ != nullptr) {
            // An empty path means that no file was chosen, and the command ends without a word.
            // The CSV export and the import below follow the same rule.
            const std::wstring path = GetFrameDialogs().ChooseExcelPath(DefaultExportName(*doc_));
            if (!path.empty())
                doc_->ExportExcel(path);
        }
        break;
    case kIdExportCsv:
        if (doc_ != nullptr) {
            const std::wstring path = GetFrameDialogs().ChooseCsvSavePath(DefaultExportName(*doc_));
            if (!path.empty())
                doc_->ExportCsv(path);
        }
        break;
    case kIdCsvImport:
        if (doc_ != nullptr) {
            const std::wstring path = GetFrameDialogs().ChooseCsvOpenPath();
            if (!path.empty())
                ImportCsv(path, *doc_);
        }
        break;
    case kIdHolidays:
        if (doc_ != nullptr) {
            // The dialog fills the list. Unless it returns true, the document, its caches and the
            // lists stay as they were.
            std::vector<DayValue> rules;
            if (GetFrameDialogs().EditHolidays(rules)) {
                doc_->ClearModifiedTasks();
                doc_->ResetTaskCache();
                doc_->UpdateDayValue(rules);
                AnnounceTasksChanged(this);
            }
        }
        break;
    case kIdOptions: GetFrameDialogs().OpenOptions(0); break;
    case kIdMoveAll: GetFrameDialogs().OpenMoveAll(); break;
    case kIdFilters: OpenFilterList(-1); break;
    case kIdTerms: GetFrameDialogs().ShowTermsOfUse(); break;
    // The help pages open in the browser.
    case kIdHelpIndex:
    case kIdHelp: ShowHelpTopic(); break;
    case kIdHelpShortcuts: ShowHelpTopic(L"::/tips_shortcut.htm"); break;
    case kIdUpdate:
        // A missing profile counts as access not permitted. A Yes lets this one check go ahead and
        // writes no setting here; the stored permission is switched by kIdNetSync. The break
        // inside the if leaves the whole switch.
        if (!(profile && profile->Get(keys::SystemInternetAccess)) &&
            ShowSystemMessageBox(L"ソフトウェアの更新 - Vorn.5 Professional",
                                 L"インターネットアクセスが【許可】に設定されていません。\n\n更新の確認のためインターネットへの"
                                 L"アクセスが必要です。\n一時的にインターネットへのアクセスを許可しますか？\n",
                                 MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
            break;
        GetFrameDialogs().OpenUpdateCheck(this);
        break;
    case kIdClearChecks:
        // The three clearing commands share this form: a question that says what is cleared and
        // what is kept, then a call with the one task from GetSelectedTask. Other tasks of a
        // multiple selection are not passed on.
        if (Confirm(L"選択フォルダ以下のすべてのタスクの確認マークをクリアします。\n\n確認マークの情報がクリアされます。\n"
                    L"実績・予定・中止の情報はクリアされません。\n\n確認マークのクリアを行なってよろしいですか？",
                    L"確認マークのクリア") &&
            first != nullptr)
            VornApp::ClearCheckMarks(first);
        break;
    case kIdClearActual:
        if (Confirm(L"選択フォルダ以下のすべてのタスクの実績情報をクリアします。\n\n開始日と終了日の情報がクリアされます。\n"
                    L"予定日と中止日の情報はクリアされません。\n\n実績情報のクリアを行なってよろしいですか？",
                    L"実績情報のクリア") &&
            first != nullptr)
            VornApp::ClearActualDates(first);
        break;
    case kIdClearStop:
        if (Confirm(L"選択フォルダ以下のすべてのタスクの中止日情報をクリアします。\n\n中止日の情報をクリアします。\n"
                    L"開始・終了の実績情報と予定日の情報はクリアされません。\n\n中止日の情報をクリアしてよろしいですか？",
                    L"中止日情報のクリア") &&
            first != nullptr)
            VornApp::ClearStopDates(first);
        break;
    case kIdUploadAll:
        // Upload and download use the same function, and its argument gives the direction: true
        // uploads, false downloads. Neither is given a task from here.
        if (Confirm(L"選択したタスクまたはフォルダに含まれるすべて添付ファイルをアップロードします。\nアップロードを行なってよろしいですか？",
                    L"アップロード"))
            VornApp::TransferSelectedAttachments(true);
        break;
    case kIdDownloadAll:
        if (Confirm(L"選択したタスクまたはフォルダに含まれるすべて添付ファイルをダウンロードします。\nダウンロードを行なってよろしいですか？",
                    L"ダウンロード"))
            VornApp::TransferSelectedAttachments(false);
        break;
    case kIdOptimize: {
        std::vector<std::wstring> sharing;
        // The order of the conditions matters: the question is asked only with a document, and the
        // optimisation runs only after Ok. The closing message depends on OptimizeFile returning
        // true, and that call also fills the list of sharing files.
        if (doc_ != nullptr &&
            ShowSystemMessageBox(L"最適化 - Vorn.5 Professional", kOptimizeQuestion,
                                 MsgIcon::None, MsgButtons::OkCancel) == MsgAnswer::Ok &&
            doc_->OptimizeFile(&sharing)) {
            // The files whose attachments stayed are named.
            std::wstring done = L"最適化を完了しました。";
            if (!sharing.empty()) {
                done += L"\n\n同じ添付ファイルフォルダを使う次のファイルの添付ファイルデータは残しました。";
                for (const std::wstring& name : sharing)
                    done += L"\n  " + name;
            }
            ShowSystemMessageBox(L"最適化 - Vorn.5 Professional", done, MsgIcon::None, MsgButtons::Ok);
        }
        break;
    }
    case kIdBegin:
    case kIdEnd:
    case kIdComplete:
    case kIdStop: StateButton(id); break;
    case kIdTaskColor:
        // For a restricted task the refusal is told at once, so the user does not pick a colour
        // that could not be applied.
        if (doc_ != nullptr && first != nullptr && doc_->IsTaskRestricted(first))
            TellRestricted(RestrictedRefusalText(RestrictedEdit::Change));
        else
            GetFrameDialogs().EditTaskColor();
        break;
    case kIdFormattedComment:
        // Switches the flag for the one selected task and leaves the comment's text alone here. As
        // in StateButton, NoteTaskChange comes before the first field is written and
        // CommitTaskChange after the last; a write outside this pair would not belong to the noted
        // change.
        if (doc_ != nullptr && first != nullptr && !doc_->IsTaskReadOnly(first)) {
            doc_->NoteTaskChange(first);
            first->has_comment_rtf = !first->has_comment_rtf;
            first->dirty = true;
            doc_->CommitTaskChange();
            doc_->AddModifiedTask(first);
            AnnounceTasksChanged(this);
        }
        break;
    case kIdNetSync:
        if (profile != nullptr) {
            // The permission is switched and then announced. The two toggles below write their
            // setting and announce nothing.
            profile->Set(keys::SystemInternetAccess, !profile->Get(keys::SystemInternetAccess));
            AnnounceSettingsChanged(this);
            if (views_host_)
                views_host_->RedrawList();
        }
        break;
    case kIdAutoSave:
        if (profile != nullptr)
            profile->Set(keys::FileAutoSave, !profile->Get(keys::FileAutoSave));
        break;
    case kIdRestorePos:
        if (profile != nullptr)
            profile->Set(keys::FrameRestorePos, !profile->Get(keys::FrameRestorePos));
        break;
    case kIdUserFolder:
        if (CVornApp* app = GetVornApp())
            OpenFolderOrTell(app->GetUserSettingFolder());
        break;
    case kIdCrashFolder:
        if (CVornApp* app = GetVornApp()) {
            // Without an archive the folder is not opened, as an empty window would not tell the
            // user that there are no reports.
            if (!FolderHasZip(app->GetCrashFolder()))
                ShowSystemMessageBox(L"Vorn.5 Professional", L"クラッシュレポートはありません。", MsgIcon::Information,
                                     MsgButtons::Ok);
            else
                OpenFolderOrTell(app->GetCrashFolder());
        }
        break;
    case kIdToolDebug1: ArchiveCrashReport(); break;
    case kIdHomePage:
    case kIdContactForm:
    case kIdCrashLogForm: OpenWebPage(id); break;
    default: handled = false; break;
    }
    return handled;
}

// Each button is a toggle, and every selected task decides by its own dates. In a mixed selection
// one press of kIdBegin therefore starts the tasks without a start date and clears the dates of
// those that have one.
void MainFrame::StateButton(int id)
{
    if (doc_ == nullptr || doc_->selection.empty())
        return;
    // A task that ends leaves the To-Do list; the row below it takes over.
    CBarList* todo = ToDoPane(Pane(FramePane::ToDo));
    // The row below has to be noted before the dates change, because afterwards the ended task may
    // have no row to count from. SelectFocusedTask takes this up after the commit.
    if (todo != nullptr)
        todo->SetTaskToReselect(todo->TaskBelow());
    // The loop runs over a copy, so it does not depend on the document's selection staying the
    // same while tasks are changed.
    const std::vector<CTask*> tasks = doc_->selection;
    for (CTask* task : tasks) {
        // Today is asked for per task, since tasks of one selection may have different calendars.
        // Without a calendar the general current date is used.
        CCalendar* calendar = doc_->GetCalendar(task, false);
        const DateValue today = calendar ? calendar->GetToday() : DateValue::Today();
        doc_->NoteTaskChange(task);
        switch (id) {
        case kIdBegin:
            // Taking back the start takes back the end as well, so no end date is left behind
            // without a start.
            if (IsDateSet(task->begin_act)) {
                task->begin_act = DateValue::Null();
                task->end_act = DateValue::Null();
            } else {
                task->begin_act = today;
            }
            break;
        case kIdEnd:
        case kIdComplete:
            // Pressing again on an ended task removes the end date alone. The start date stays,
            // and so does any progress that kIdComplete raised.
            if (IsDateSet(task->end_act)) {
                task->end_act = DateValue::Null();
            } else {
                // Progress moves upwards only. At 40 with 70 expected, deg becomes 70; at 80 with
                // 70 expected it stays 80. The number is read back from the text form, so deg gets
                // the value as that text writes it, with its rounding.
                if (id == kIdComplete) {
                    // Ending moves the progress up to what the plan expects by today.
                    ToDoItemInfo info;
                    info.Build(task, doc_, nullptr);
                    if (info.progress_ok && info.expected_value > info.value)
                        task->deg = std::wcstod(info.expected_value_text.c_str(), nullptr);
                }
                task->end_act = today;
                // A task ended without ever being started gets today as both dates, while an
                // existing start date is kept.
                if (!IsDateSet(task->begin_act))
                    task->begin_act = today;
            }
            break;
        default:
            task->stop = IsDateSet(task->stop) ? DateValue::Null() : today;
            break;
        }
        task->dirty = true;
        doc_->AddModifiedTask(task);
    }
    // Committed once after the loop, so the whole selection goes through as one change and not as
    // one per task.
    doc_->CommitTaskChange();
    if (id == kIdEnd)
        doc_->ResetTaskCache();
    const bool reselected = todo != nullptr && todo->SelectFocusedTask();
    AnnounceTasksChanged(this);
    if (reselected && id == kIdStop)
        router_.SendAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(this), 0);
}

// The home page and the contact form ask before the browser opens; the crash log form, which is
// the default branch, opens at once.
void MainFrame::OpenWebPage(int id)
{
    const CProfile* profile = AppProfile();
    // Stands in when there is no profile, so that ReadWebPages still has settings to read from.
    static CProfile none;
    const WebPages pages = ReadWebPages(profile ? *profile : none);
    switch (id) {
    case kIdHomePage:
        if (ShowSystemMessageBox(L"Vorn. Home", L"標準ブラウザで Vorn.5 ホームページを表示します。\n" + pages.home_page,
                                 MsgIcon::Information, MsgButtons::YesNo) == MsgAnswer::Yes)
            GetShellHost().OpenUrl(pages.home_page);
        break;
    case kIdContactForm: {
        // Built once and used for both the question and the address, so what the user agrees to is
        // exactly what gets filled in.
        const std::wstring line = SystemInfoLine();
        const std::wstring text = L"標準ブラウザで Vorn.5 お問い合わせフォームを表示します。\n\nバージョン情報が自動入力されます。\n\n"
                                  L"入力される情報\n" +
                                  line + L"\n\nお問い合わせフォームを表示しますか？\n";
        if (ShowSystemMessageBox(L"Vorn. Home - お問い合わせフォーム", text, MsgIcon::Information, MsgButtons::YesNo) ==
            MsgAnswer::Yes)
            GetShellHost().OpenUrl(FormAddress(pages.contact_form, line));
        break;
    }
    default: GetShellHost().OpenUrl(FormAddress(pages.crash_log_form, SystemInfoLine())); break;
    }
}

// The argument is the address of a FindRequest passed as an integer, or 0 to repeat the last
// search. It is copied before the document and the view are checked, so a request that arrives
// without an active view is still kept for the next repeat.
void MainFrame::OnFind(uintptr_t request)
{
    if (request != 0)
        last_find_ = *reinterpret_cast<const FindRequest*>(request);
    if (doc_ == nullptr || views_host_ == nullptr || !views_host_->HasActiveView())
        return;
    // Coming back to the task already selected counts as no new result, so the selection and the
    // folders stay untouched.
    CTask* found = views_host_->FindNext(last_find_);
    if (found == nullptr || found == doc_->GetSelectedTask())
        return;
    doc_->ClearSelection();
    // The find opens folders (those above the task, and its own when asked)
    // and changes no task's data: the caches and the lists keep what opened
    // folders cannot touch.
    CTask* outermost = nullptr;
    // Walks from the task up to the root and overwrites the result at each closed folder, so the
    // highest one remains. With A closed, B open and C closed above the task, it holds C first and
    // A at the end. This has to run before OpenParent, after which no folder would still be
    // closed.
    for (CTask* node = found->parent; node != nullptr && node != doc_->root.get(); node = node->parent)
        if (!node->open)
            outermost = node;
    doc_->OpenParent(found);
    doc_->SelectTask(found);
    if (last_find_.open_folder && found->folder && !found->open) {
        found->open = true;
        // The task's own folder counts only if nothing above it was closed; otherwise the higher
        // folder already covers it.
        if (outermost == nullptr)
            outermost = found;
    }
    if (outermost != nullptr)
        doc_->ResetTaskCacheFor({outermost}, true, true);
    static const std::vector<CTask*> none;
    AnnounceTasksChanged(this, none);
    // The task found may lie far below the rows in view: its row is
    // scrolled into view (bit 0).
    router_.SendAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(this), 1);
}

// True means the file was opened or put in the queue for later, so a caller cannot take it as
// proof that the file is loaded. False means there is no document or the open failed.
bool MainFrame::OpenDocumentFile(const std::wstring& path)
{
    Trace("CVornApp::OpenDocumentFile");
    if (!doc_)
        return false;
    // An open from outside a command (a hand-off, a drop) ends as one.
    const CommandScope scope(*this);
    if (IsSaving()) {
        // Opened once the running save has ended.
        opens_after_save_.push_back(path);
        return true;
    }
    // The prompts are off just for the call below and are switched back on whether or not the file
    // opened.
    doc_->save_prompts_on = false;
    // The document tells the windows itself, once.
    const bool opened = doc_->OnOpenDocument(path);
    doc_->save_prompts_on = true;
    // The file's rows came in and took the selection.
    if (opened)
        DropInputTypedAhead();
    return opened;
}

// Has two modes. With commit, the box's text becomes the search text and enters the history.
// Without it, the history is read from the settings, and both the box and the search text end up
// empty.
void MainFrame::UpdateFindComboBox(bool commit, bool /*attach*/)
{
    if (find_box_ == nullptr)
        return;
    static CProfile none;
    const CProfile* profile = AppProfile();
    const CProfile& settings = profile ? *profile : none;
    if (commit) {
        search_text_ = find_box_->currentText().toStdWString();
        find_history_.Commit(search_text_, FindHistory::MaxCount(settings));
    } else {
        find_history_.Load(settings);
    }
    if (!find_history_.Entries().empty()) {
        // The typed text is saved first because clear() on an editable box wipes its edit field
        // along with the entries.
        const QString text = find_box_->currentText();
        find_box_->clear();
        for (const std::wstring& entry : find_history_.Entries())
            find_box_->addItem(QString::fromStdWString(entry));
        // Adding to an empty combo box makes the first entry current and shows it in the field.
        // Index -1 undoes that but empties the field, so the text has to be set after it.
        find_box_->setCurrentIndex(-1);
        find_box_->setEditText(text);
        if (commit && text.toStdWString() != search_text_) {
            find_box_->setEditText(QString::fromStdWString(search_text_));
            find_box_->lineEdit()->selectAll();
        }
    }
    if (!commit) {
        find_box_->setEditText(QString());
        search_text_.clear();
    }
}

// Closing runs in stages: pending input is applied, working copies are asked about, then the
// file's own unsaved changes. All ways out lead to finish, either directly from here or from the
// end of a save that goes on after this function has returned.
void MainFrame::OnFileClose()
{
    // The file the title names: the current file, or while nothing is
    // selected the file that was current last.
    CTask* closing = ready_ ? TitledFile() : nullptr;
    if (closing == nullptr || closing->type == L"recycler")
        return;
    // The successor is looked up while the closing file is still in the tree, because its position
    // there decides which file comes next.
    CTask* next = doc_->GetNextFile(closing);
    const QPointer<QWidget> left = LeaveFieldBeforeClose();
    // Everything is captured by value, since this may run long after the function's locals are
    // gone. The argument says whether the file may go; with false the file stays, but the lists
    // are still told and the keyboard still goes back.
    auto finish = [this, closing, next, left](bool close) {
        // A close that stops keeps the edits declined at its question.
        if (!close)
            doc_->KeepDeclinedWorkingCopies();
        // Checked again here because the file may have left the tree while a save was running, and
        // the pointer must not be used for the removal then.
        const bool closed = close && doc_->CheckFileInfo(closing);
        if (closed) {
            doc_->Init();
            doc_->RemoveFileNode(closing);
            doc_->SetModifiedFlag(false);
            doc_->ClearSelection();
            doc_->ResetTaskCache();
            // The successor may be null or the closing file itself when no other file is open. In
            // that case nothing is selected.
            if (next != nullptr && next != closing && doc_->CheckFileInfo(next))
                doc_->SelectTask(next);
        }
        AnnounceTasksChanged(this);
        router_.SendAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(this), 0);
        // The selection is the program's now.
        if (closed)
            DropInputTypedAhead();
        // The keyboard stays where the user had it (the list above all);
        // at the end of a save the field takes it once the save's lock,
        // which disabled it, lifts.
        if (left && save_locked_)
            field_after_save_ = left;
        else if (left)
            left->setFocus(Qt::OtherFocusReason);
    };
    // A synchronised file's save waits for the server without holding the
    // window; the file closes once it is saved.
    auto start = [this, finish](CTask* node, std::function<bool()> core) {
        return StartFrameSave(node, std::move(core), finish);
    };
    // Edits in working copies of its tasks are written back or declined
    // first: the file's own question then covers what was written back.
    if (!doc_->AskChangedWorkingCopies(closing)) {
        finish(false);
        return;
    }
    switch (doc_->AskSaveModified(closing, start)) {
    // The running save calls finish itself when it ends. Calling it here too would run the closing
    // steps twice, the first time before the file is saved.
    case CVornDoc::ModifiedAnswer::kSaveStarted: break;
    case CVornDoc::ModifiedAnswer::kAnswered: finish(true); break;
    case CVornDoc::ModifiedAnswer::kRefused: finish(false); break;
    }
}

void MainFrame::OpenFilterList(int index) { GetFrameDialogs().OpenFilterList(index); }

void MainFrame::OpenOptions(int page) { GetFrameDialogs().OpenOptions(page); }

// Brings the window to the front even if the reminder's task no longer exists; the selection
// changes only when the task is found.
void MainFrame::OpenReminder(uintptr_t item)
{
    if (item == 0)
        return;
    // Copied before any window is touched, because restoring and activating may process events
    // during which the caller's item could go away.
    const ReminderItem reminder = *reinterpret_cast<const ReminderItem*>(item);
    RestoreTaskTray(false);
    if (isMinimized())
        showNormal();
    // Qt counts a minimised window as visible too, which is why that state is dealt with first.
    // What reaches the other branch is a hidden window, which has to be shown before it can come
    // forward.
    if (isVisible()) {
        raise();
        activateWindow();
    } else {
        showNormal();
    }
    if (doc_ == nullptr)
        return;
    CTask* task = doc_->FindTask(reminder.ref);
    if (task == nullptr)
        return;
    doc_->ClearSelection();
    doc_->SelectTask(task);
    doc_->ResetTaskCache();
    AnnounceTasksChanged(this);
    router_.SendAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(this), 0);
}

void MainFrame::UpdateFrameTitle()
{
    std::wstring title;
    TitleFileState state;
    if (doc_ != nullptr) {
        title = doc_->GetTitle();
        state = TitleFileStateOf(*doc_, title_file_);
    }
    const QString text =
        QString::fromStdWString(FrameTitleText(doc_ != nullptr, title, state.modified, state.read_only));
    if (windowTitle() != text)
        setWindowTitle(text);
}

// Creates a bar on first use and returns the same one afterwards. An index outside the prepared
// slots gives null.
QToolBar* MainFrame::AddUserToolBar(int index)
{
    if (index < 0 || index >= static_cast<int>(user_tool_bars_.size()))
        return nullptr;
    // A reference to the slot, so the assignment below also stores the new bar for the next call.
    // The frame is its parent and deletes it.
    QToolBar*& bar = user_tool_bars_[static_cast<size_t>(index)];
    if (bar == nullptr) {
        bar = new QToolBar(QStringLiteral("ユーザー定義 %1").arg(index + 1), this);
        // Qt finds a bar by its object name when a window layout is saved and restored, so the
        // name must stay the same from run to run. Index 0 gives "UserToolBar59432", while the
        // title shown to the user counts from 1.
        bar->setObjectName(QStringLiteral("UserToolBar%1").arg(kIdFirstUserToolBar + index));
        bar->setAllowedAreas(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
    }
    return bar;
}
