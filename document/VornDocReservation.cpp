// Recurring-task generation: a folder's rules turn into ordinary tasks once
// their next date has come, the folder making room for them first.
#include "document/VornDoc.h"

#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "document/ProgramState.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/base/Guid.h"
#include "foundation/crypto/Sha1.h"
#include "model/Calendar.h"
#include "model/DisplayTemplates.h"
#include "model/ReservationRule.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Later by more than half a second (DateValue's equality).
bool IsLater(const DateValue& a, const DateValue& b) { return a > b && a != b; }

// Among the folder's children that are not folders (and, with
// generatedOnly, were generated) the one that finished first; the first of
// equal ones. Null when no such child has a finish date.
CTask* OldestFinished(const CTask* folder, bool generatedOnly)
{
    CTask* oldest = nullptr;
    DateValue oldestDate;
    for (const TaskPtr& child : folder->children) {
        if (child->folder || (generatedOnly && !child->res_auto))
            continue;
        const DateValue finish = child->GetFinishDate();
        if (!IsDateSet(finish))
            continue;
        if (!oldest || (finish < oldestDate && finish != oldestDate)) {
            oldest = child.get();
            oldestDate = finish;
        }
    }
    return oldest;
}

// The id of the task a rule makes for one occurrence. Every program that
// makes that task gives it this same id, so that two copies of a shared file
// that both made it merge into one task: a name-based identifier (SHA-1 of
// the folder's id, the rule's id and the day of the occurrence, with the
// version and variant bits of a name-based UUID).
GUID GeneratedTaskId(const GUID& folder, const GUID& rule, const DateValue& occurrence)
{
    // This program's own name space for the ids of generated tasks.
    static constexpr uint8_t kSpace[16] = {0x5b, 0x2e, 0x8c, 0x41, 0x9d, 0x07, 0x4f, 0x63,
                                           0xa1, 0x36, 0xe2, 0x58, 0x0c, 0x9b, 0x74, 0xd5};
    const int year = occurrence.GetYear();
    const uint8_t day[4] = {static_cast<uint8_t>(year >> 8), static_cast<uint8_t>(year),
                            static_cast<uint8_t>(occurrence.GetMonth()), static_cast<uint8_t>(occurrence.GetDay())};
    Sha1Hash sha;
    sha.Update(kSpace, sizeof kSpace);
    sha.Update(GuidBytes(folder), sizeof(GUID));
    sha.Update(GuidBytes(rule), sizeof(GUID));
    sha.Update(day, sizeof day);
    sha.Final();
    uint8_t bytes[16];
    std::memcpy(bytes, sha.Digest(), sizeof bytes);
    // The version sits in the high half of the third field, which the
    // platform's layout keeps little-endian.
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0f) | 0x50);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    return GuidFromBytes(bytes);
}

std::wstring ChildLimitText(const std::wstring& folderName)
{
    return L"\"" + folderName +
           L"\"のタスク数が上限に達したため、予約タスクの追加がキャンセルされました。\n"
           L"古いタスクを自動削除するように設定するか、手動で不要なタスクを削除してください。";
}

} // namespace

bool CVornDoc::ReservationFile(CTask* node, bool save)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::ReservationFile");
    CTask* file = GetFileNode(node);
    if (!file || IsTaskReadOnly(file))
        return false;
    // The day whose tasks this generates: the idle day check counts a
    // change of day from here.
    day_check_day_ = LocalNow().day;
    // The day's tasks and the room made for them are no step of the user's,
    // whatever change is under way.
    const bool outer = std::exchange(day_generation_, true);
    std::vector<CTask*> outerFolders = std::exchange(generated_folders_, {});
    const bool changed = Reservation0(node, true);
    day_generation_ = outer;
    const std::vector<CTask*> folders = std::exchange(generated_folders_, std::move(outerFolders));
    if (!changed)
        return false;
    // The file is counted as changed before any save: a save that fails
    // leaves it modified, so the generated tasks are not lost on close.
    CountFileChange(file);
    // The steps keep the day's tasks in their folder: a step that moved the
    // folder (or one above it) out of another file carries them there at
    // its undo or redo, and no state of that file the history reaches is
    // the one on disk either.
    const auto carries = [&folders](const CTask* task) {
        return std::any_of(folders.begin(), folders.end(),
                           [task](const CTask* folder) { return folder == task || folder->IsDescendantOf(task); });
    };
    std::vector<CTask*> carriedInto;
    for (const std::deque<UndoRecord>* history : {&undo_list, &redo_list})
        for (const UndoRecord& record : *history)
            for (const std::vector<TaskSnapshot>* images : {&record.before_images, &record.after_images})
                for (const TaskSnapshot& image : *images) {
                    const CTask* task = image.GetTask();
                    if (task == nullptr || image.parent == nullptr || !carries(task))
                        continue;
                    CTask* into = GetFileNode(image.parent);
                    if (into != nullptr && into != file && into != GetRecycler() && CheckFileInfo(into) &&
                        std::find(carriedInto.begin(), carriedInto.end(), into) == carriedInto.end())
                        carriedInto.push_back(into);
                }
    for (CTask* into : carriedInto)
        CountFileChange(into);
    const bool queued = std::find(delayed_save_queue.begin(), delayed_save_queue.end(), file) !=
                        delayed_save_queue.end();
    if (IsProgramReady() && save && !IsSaveRunning()) {
        auto core = [this, file]() {
            const bool saved = SaveDocument(file, std::wstring());
            if (!saved) {
                GetDocumentHost()->HideSplash();
                ShowSystemMessageBox(kProductName, L"定期タスクの生成に伴うファイル保存が失敗しました。(2)",
                                     MsgIcon::Warning, MsgButtons::Ok);
            }
            return saved;
        };
        // A synchronised file saves as a run of the main window.
        if (!GetDocumentHost()->StartSaveRun(file, core))
            core();
    } else if (save && !queued) {
        // Before the start has ended, or while another save runs: the
        // delayed save takes it after.
        delayed_save_queue.push_back(file);
    }
    return true;
}

bool CVornDoc::Reservation0(CTask* task, bool recursive)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::Reservation0");
    if (!reservation_enabled || !task)
        return false;
    int checks = 0;
    bool changed = false;
    if (recursive) {
        if (IsFileReadOnly(task))
            return false;
        std::vector<CTask*> list;
        task->CollectTasks(list, false);
        // Generation moves old tasks into the recycle bin: hold every task
        // of the walk until it is over.
        const std::vector<TaskPtr> held(list.begin(), list.end());
        for (const TaskPtr& each : held)
            if (GenerateFromRules(each.get(), checks))
                changed = true;
    } else {
        changed = GenerateFromRules(task, checks);
    }
    // One line for the whole walk, however many tasks and rules it saw.
    if (app::logfile* log = DocumentLog(); log && checks > 0)
        log->write("Reservation0 %d rule checks%s", checks, changed ? ", changed" : "");
    return changed;
}

bool CVornDoc::GenerateFromRules(CTask* task, int& checks)
{
    if (!task->folder || task->rules.empty() || !CanGenerateRecurring(task))
        return false;

    CCalendar* calendar = GetCalendar(task, false);
    const DateValue today = calendar ? calendar->GetToday() : DateValue::Today();
    bool changed = false;
    // A change under way that holds the folder (a rule added or edited)
    // makes the rule's first tasks, and the room for them, within its own
    // step; the day check's generation belongs to no change.
    const auto holdsFolder = [task](const TaskSnapshot& image) { return image.GetTask() == task; };
    const bool owned = !day_generation_ && std::any_of(pending_change.before_images.begin(),
                                                       pending_change.before_images.end(), holdsFolder);
    // The undo and redo steps keep what the generation did to the folder.
    const std::vector<TaskPtr> was = task->children;
    const auto done = [&]() {
        if (changed) {
            KeepGenerationInHistory(task, was, owned);
            if (day_generation_)
                generated_folders_.push_back(task);
        }
        return changed;
    };
    // The tasks this check made or took for a rule's day: each stands for
    // one rule's day only (two rules may name their tasks alike).
    std::vector<const CTask*> claimed;
    bool productive = true;
    for (int pass = 0; pass < kReservationPassLimit && productive; ++pass) {
        productive = false;
        for (int index = 0; index < static_cast<int>(task->rules.size()); ++index) {
            ++checks;
            ReservationRule rule;
            if (!task->GetReservationRule(index, rule))
                continue;
            const bool hasNext = IsDateSet(rule.next);
            if (hasNext && IsLater(rule.next, today))
                continue;
            const DateValue base = hasNext ? rule.next : today;
            const DateValue occurrence = rule.GetNextDate(base, nullptr);
            const DateValue planDate = rule.GetNextDate(base, calendar);
            // A rule must move on: an occurrence that is not later than the
            // stored date would make the same task again on every pass.
            if (!IsDateSet(occurrence) || (hasNext && !IsLater(occurrence, rule.next)))
                continue;
            // The shared id of the day's task, and whether the file holds
            // it or deleted it already.
            const GUID id = GeneratedTaskId(task->id, rule.id, occurrence);
            CTask* file = GetFileNode(task);
            const CTask* standing = file ? file->FindChildById(id, -1) : nullptr;
            const bool known = standing != nullptr || (file && GetFileInfo(file).deletions.count(id) != 0);
            if (standing != nullptr)
                claimed.push_back(standing);
            std::wstring templ = !rule.tn.empty() ? rule.tn : rule.name;
            if (templ.empty())
                templ = L"定期タスク";
            std::wstring name;
            if (IsDateSet(planDate))
                ExpandOccurrenceDateFormat(planDate, name, templ);
            // Or the folder holds it under other ids, by the rule's name: the
            // folder was dragged (into another file, which gives it and its
            // tasks new ids) since a day check made it.
            const auto moved =
                !day_generation_ || known || !IsDateSet(planDate)
                    ? task->children.end()
                    : std::find_if(task->children.begin(), task->children.end(), [&](const TaskPtr& c) {
                          return c->res_auto && !c->folder && c->begin == planDate && c->end == planDate &&
                                 c->name == name &&
                                 std::find(claimed.begin(), claimed.end(), c.get()) == claimed.end();
                      });
            const bool standsMoved = moved != task->children.end();
            if (standsMoved)
                claimed.push_back(moved->get());
            // The day check meets a day whose task was made already: a merge
            // kept another program's copy of the folder, whose rule had not
            // moved on so far. The day's task is made once; the rule moves on.
            // (A rule the user sets back makes the day's task again, within
            // the user's step.)
            if (IsDateSet(planDate) && !(day_generation_ && (known || standsMoved))) {
                int moved = 0;
                const bool room = MakeReservationRoom(task, moved, owned);
                if (moved > 0)
                    changed = true;
                if (!room)
                    return done();
                NoteDayCheckChange(task);
                task->Touch();
                TaskPtr made = NewTask(task, &name);
                if (made) {
                    claimed.push_back(made.get());
                    // The shared id, unless the file already knows it: a task
                    // made again for the same day (the rule was set back)
                    // keeps an id of its own, as it would without it.
                    if (file && !known) {
                        made->id = id;
                        // Another program may have made it and saved it
                        // already: a deletion before this file is saved
                        // must be recorded as that of a known id.
                        GetFileInfo(file).known_ids.insert(id);
                    }
                    made->priority = rule.tp;
                    made->comment = rule.tc;
                    made->begin = planDate;
                    made->end = planDate;
                    made->reminder = rule.tr;
                    made->res_auto = true;
                    // Made, not changed: no change has stamped it yet (the
                    // id it was given on the way counts for nothing), so
                    // that the merge never takes it for a newer change than
                    // an edit of the same task in another program.
                    made->ms = 0;
                    made->SetDirty();
                }
            }
            // The stored date is the plan date only when that lies after the
            // occurrence; an earlier plan date (a negative offset, a holiday
            // moved back) would let the next pass find this same occurrence.
            rule.next = IsDateSet(planDate) && IsLater(planDate, occurrence) ? planDate : occurrence;
            NoteDayCheckChange(task);
            task->SetReservationRule(index, rule);
            task->SetDirty();
            productive = true;
            changed = true;
        }
    }
    return done();
}

bool CVornDoc::MakeReservationRoom(CTask* folder, int& moved, bool owned)
{
    const auto recycle = [this, owned](CTask* task) { return owned ? MoveToRecycler(task) : RecycleForRoom(task); };
    const int32_t limit = folder->res_del_over_limit;
    if (limit > 0) {
        while (folder->children.size() >= static_cast<size_t>(limit)) {
            CTask* oldest = OldestFinished(folder, true);
            if (!oldest || !recycle(oldest))
                break;
            ++moved;
        }
    }
    while (folder->children.size() >= kChildLimit) {
        CTask* oldest = OldestFinished(folder, false);
        if (!oldest || !recycle(oldest))
            break;
        ++moved;
    }
    if (folder->children.size() < kChildLimit)
        return true;
    GetDocumentHost()->HideSplash();
    ShowSystemMessageBox(L"予約タスク", ChildLimitText(folder->name), MsgIcon::Error, MsgButtons::Ok);
    return false;
}

