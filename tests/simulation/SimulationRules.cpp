// The rules that must hold after every step, one function each, in the
// table at the end. A rule reads the step's outcome (what the program showed
// before and after it, what it said, which files it saved), the files read
// afresh from disk and from the server, and the model of what the users did
// (Actor in SimulationDriver.h); it calls Break once with its id and a text
// that says what it saw.
#include "tests/simulation/SimulationDriver.h"

#include "foundation/io/Paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace simulation {

namespace {

bool Says(const StepOutcome& outcome, const std::string& start)
{
    for (const std::string& line : outcome.said)
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

// The attachments of a view's "atts" text: name to digest.
std::map<std::string, std::string> Attachments(const std::string& atts)
{
    std::map<std::string, std::string> out;
    if (atts == "-")
        return out;
    std::istringstream in(atts);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t eq = item.find('=');
        if (eq != std::string::npos)
            out[item.substr(0, eq)] = item.substr(eq + 1);
    }
    return out;
}

// The path of a file key for the program (its view's, else its setup's).
std::string PathOf(Actor& actor, const StepOutcome& outcome, const std::string& key)
{
    if (const FileView* f = outcome.after.File(key))
        return f->path;
    if (const FileView* f = outcome.before.File(key))
        return f->path;
    return actor.setup.files[key];
}

// Whether another program's save brought a change of the task (or, for
// the order of a folder, saved the file at all) since the program last read
// or wrote the file: then the merge's rule decides which version stays (the
// order of children is theirs first), and the user's change is not judged.
bool Contested(Sequence& s, const Actor& actor, const std::string& key, const std::string& label,
               const std::string& field)
{
    const auto synced = actor.synced.find(key);
    const size_t since = synced == actor.synced.end() ? 0 : synced->second;
    if (field == "order") {
        for (const auto& [by, seq] : s.SavesOf()[key])
            if (by != actor.index && seq > since)
                return true;
    }
    for (const auto& [what, by] : s.Touched()) {
        if (what.first != key || !s.TouchedByAnother(actor, key, what.second, since))
            continue;
        if (field == "order" || what.second == label)
            return true;
    }
    return false;
}

// Whether another program saved the file since the program last read or
// wrote it.
bool SavedByOthers(Sequence& s, const Actor& actor, const std::string& key)
{
    const auto synced = actor.synced.find(key);
    const size_t since = synced == actor.synced.end() ? 0 : synced->second;
    for (const auto& [by, seq] : s.SavesOf()[key])
        if (by != actor.index && seq > since)
            return true;
    return false;
}

// ---- (a) --------------------------------------------------------------------------------------

void SavedChangesAreInTheFile(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || outcome.crashed)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    for (const std::string& key : outcome.saved) {
        const auto intents = actor.intents.find(key);
        if (intents == actor.intents.end())
            continue;
        FileView disk;
        const std::string path = PathOf(actor, outcome, key);
        std::string error;
        if (!s.ReadDisk(path, disk, &error)) {
            s.Break("a", key + " saved by " + actor.Name() + " " + error + ": " + path);
            return;
        }
        std::set<std::string> doubled;
        const auto tasks = disk.ByLabel(&doubled);
        // The server copy the save met was its own last upload: nobody else's
        // save can have come in, and the order the user made is judged
        // whoever saved their own copy of the file meanwhile.
        const bool ownCopy = disk.synced && s.OwnServerCopy(actor, outcome, key);
        for (const auto& [what, intent] : intents->second) {
            const std::string& label = what.first;
            const std::string& field = what.second;
            if (field == "place" || field == "version" || doubled.count(label) ||
                (!(ownCopy && field == "order") && Contested(s, actor, key, label, field)))
                continue;
            std::string found;
            if (field == "here") {
                found = tasks.count(label) ? "1" : "0";
            } else if (field == "order") {
                if (label != "/" && !tasks.count(label))
                    continue;
                found = disk.Order(label == "/" ? "" : label);
                // Tasks the step's program made on its own (the day's new
                // task of a folder of recurring tasks) join the order the
                // user left: they are no change of it.
                const auto shownOrder = [&](const std::string& order) {
                    const FileView* shown = outcome.before.File(key);
                    if (!shown)
                        return order;
                    const auto was = shown->ByLabel();
                    std::string kept;
                    std::istringstream in(order);
                    for (std::string item; std::getline(in, item, ',');)
                        if (was.count(item))
                            kept += item + ",";
                    return kept;
                };
                // A task the step's day check moved to the bin to make room
                // for the day's new one left the order with it: the rest
                // keeps the order the user made.
                std::string wanted;
                {
                    std::istringstream in(intent.value);
                    for (std::string item; std::getline(in, item, ',');)
                        if (std::find(outcome.roomed.begin(), outcome.roomed.end(),
                                      std::make_pair(key, item)) == outcome.roomed.end())
                            wanted += item + ",";
                }
                if (shownOrder(found) == wanted) {
                    // Uploaded over its own copy, the order is the server's
                    // too.
                    FileView copy;
                    const auto server = outcome.server_before.find(key);
                    if (!ownCopy || server == outcome.server_before.end() ||
                        s.ServerDigest(path) == server->second || !s.ReadServer(path, copy))
                        continue;
                    const std::string remote = copy.Order(label == "/" ? "" : label);
                    if (shownOrder(remote) == wanted)
                        continue;
                    const std::string rule = SavedByOthers(s, actor, key) ? "a-order" : "a-own-copy";
                    if (!s.RuleOn(rule))
                        continue;
                    s.Break(rule, actor.Name() + "'s order of " + label + " (\"" + intent.value + "\", step " +
                                      std::to_string(intent.step) + ") is in " + key +
                                      " but not in the server copy its save uploaded over its own: the copy holds \"" +
                                      remote + "\"");
                    return;
                }
            } else {
                const auto task = tasks.find(label);
                if (task == tasks.end()) {
                    // Gone with its folder, or moved on by the user: the
                    // "here" intent speaks for it.
                    continue;
                }
                found = task->second->Fields().at(field);
                // The folder the user put the task in is gone, taken away by
                // another program: the task stays in the folder's place. So
                // too when another program's save gave the folder new ids
                // (moved it, or took it to the bin and brought it back) and
                // it stands under another name than the list showed: the
                // file holds no link from the new ids to the old ones, and
                // the merge follows a moved folder by its name; the task
                // stays where the highest folder of its way that took new
                // ids with it stood.
                if (field == "parent" && found != intent.value) {
                    if (const FileView* before = outcome.before.File(key)) {
                        const auto shown = before->ByLabel();
                        const auto movedByOthers = [&](const std::string& folder) {
                            return s.MovedByAnother(actor, key, folder);
                        };
                        const auto stands = tasks.find(intent.value);
                        const auto was = shown.find(intent.value);
                        const bool renamed = stands != tasks.end() && was != shown.end() &&
                                             stands->second->name != was->second->name &&
                                             movedByOthers(intent.value);
                        if (stands == tasks.end() || renamed) {
                            std::string place = intent.value;
                            while (!place.empty() &&
                                   ((!tasks.count(place) && Contested(s, actor, key, place, "here")) ||
                                    (renamed && movedByOthers(place)))) {
                                const auto at = shown.find(place);
                                place = at == shown.end() ? std::string() : at->second->parent;
                            }
                            if (place == found)
                                continue;
                        }
                    }
                }
            }
            if (field == "atts" && found != intent.value) {
                // An edit of a working copy the step wrote back and stored
                // (the close's question, はい) is the user's change too (the
                // edit of this file's task: a task of its label in another
                // file has a copy of its own).
                auto expected = Attachments(intent.value);
                for (const CopyEdit& e : outcome.stored)
                    if (e.label == label && e.file == key && expected.count(e.att))
                        expected[e.att] = e.digest;
                std::string now;
                for (const auto& [name, digest] : expected)
                    now += (now.empty() ? "" : ",") + name + "=" + digest;
                if (Dash(now) == found)
                    continue;
            }
            if (found != intent.value) {
                std::string rule = field == "order" ? "a-order" : "a";
                // A synchronised file that no other program saved since: the
                // server copy holds nothing but this program's own upload.
                if (disk.synced && !SavedByOthers(s, actor, key))
                    rule = "a-own-copy";
                // A task below a folder that another program changed (took
                // away) since: the merge took the folder's whole subtree.
                if (const FileView* before = outcome.before.File(key)) {
                    const auto shown = before->ByLabel();
                    for (auto at = shown.find(label); at != shown.end() && !at->second->parent.empty();
                         at = shown.find(at->second->parent))
                        if (Contested(s, actor, key, at->second->parent, "here"))
                            rule = "a-folder";
                }
                if (!s.RuleOn(rule))
                    continue;
                s.Break(rule, actor.Name() + "'s change of " + label + " (" + field + " = \"" + intent.value +
                                 "\", step " + std::to_string(intent.step) + ") is not in " + key +
                                 " after its save" + (disk.synced ? " (synchronised)" : "") +
                                 ": the file holds \"" + found + "\"");
                return;
            }
        }
    }
}

// ---- (b) --------------------------------------------------------------------------------------

void UndoTakesBackNoMerge(Sequence& s, const StepOutcome& outcome)
{
    if (!outcome.kind || outcome.kind->cls != StepClass::History || !outcome.applied || outcome.crashed)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    for (const FileView& before : outcome.before.files) {
        const FileView* after = outcome.after.File(before.key);
        if (!after)
            continue;
        // A label the undo left on two tasks where the list showed one, with
        // the shown task still standing as it was: the undo brought back a
        // task of the user's own beside it (its deletion of the task another
        // program's move gave new ids), and took nothing of it back. The
        // same the other way: a label the list showed on two tasks and the
        // undo left on one, standing as one of the two stood (in its folder,
        // its values and version): the undo took away a task of the user's
        // own (its paste of a cut task that another program's change,
        // merged in, brought back beside it), and changed nothing of the
        // one left.
        std::set<std::string> doubled, doubledBefore;
        const auto left = after->ByLabel(&doubled);
        const auto shown = before.ByLabel(&doubledBefore);
        const auto standsIn = [](const FileView& view, const std::string& label, const TaskView& as) {
            return std::any_of(view.tasks.begin(), view.tasks.end(), [&](const TaskView& t) {
                return t.label == label && t.Fields() == as.Fields() && t.version == as.version;
            });
        };
        const auto stands = [&](const std::string& label) {
            if (const auto was = shown.find(label);
                doubled.count(label) && !doubledBefore.count(label) && was != shown.end())
                return standsIn(*after, label, *was->second);
            if (const auto is = left.find(label);
                doubledBefore.count(label) && !doubled.count(label) && is != left.end())
                return standsIn(before, label, *is->second);
            return false;
        };
        // A task that left the file below its folder, which left it too and
        // stands in another file or in the bin now (the step took back the
        // folder's move out of that file or its restore from the bin, or
        // made it again): the task is in that folder still, as the other
        // program's save or the day check left it.
        const auto carried = [&](const std::string& label) {
            const auto was = shown.find(label);
            if (was == shown.end())
                return false;
            const std::string& folder = was->second->parent;
            if (folder.empty() || !shown.count(folder) || left.count(folder))
                return false;
            const auto below = [&](const std::vector<TaskView>& tasks) {
                return std::any_of(tasks.begin(), tasks.end(), [&](const TaskView& t) {
                    return t.label == label && t.parent == folder;
                });
            };
            return below(outcome.after.bin.tasks) ||
                   std::any_of(outcome.after.files.begin(), outcome.after.files.end(), [&](const FileView& other) {
                       return other.key != before.key && below(other.tasks);
                   });
        };
        // A task the step took out of the file that the bin holds as it
        // stood there (its values, wherever it stood), untouched by the
        // step: the undo took back the user's paste of its own cut, and the
        // cut's original in the bin keeps every value the merge brought in
        // (a redo pastes it again).
        const auto pasteTakenBack = [&](const std::string& label) {
            const auto was = shown.find(label);
            if (was == shown.end())
                return false;
            auto values = was->second->Fields();
            values.erase("parent");
            const std::vector<TaskView>& binned = outcome.before.bin.tasks;
            return std::any_of(binned.begin(), binned.end(), [&](const TaskView& t) {
                auto kept = t.Fields();
                kept.erase("parent");
                return t.label == label && kept == values && standsIn(outcome.after.bin, label, t);
            });
        };
        for (const auto& [what, value] : Differences(&before, after)) {
            if (what.second == "order" || what.second == "place" || what.second == "version")
                continue;
            if (stands(what.first))
                continue;
            if (what.second == "here" && value == "0" && carried(what.first))
                continue;
            if (what.second == "here" && value == "0" && pasteTakenBack(what.first))
                continue;
            if (TakesBackAMerge(actor, before.key, what, value)) {
                s.Break("b", outcome.step->kind + " of " + actor.Name() + " changed " + what.first + " (" +
                                 what.second + " -> \"" + value + "\") in " + before.key +
                                 ", which another program's save had brought in");
                return;
            }
        }
    }
}

// Every step the history records changes something the user sees.
void RecordedStepsShowChange(Sequence& s, const StepOutcome& outcome)
{
    if (!outcome.kind || outcome.kind->cls != StepClass::Edit || !outcome.applied || outcome.crashed ||
        outcome.after.undo <= outcome.before.undo)
        return;
    // Differences leaves out a label that stands twice (a merge may leave
    // another program's version of a task beside the user's moved one): the
    // values of its tasks, in tree order, tell whether one of them changed.
    const auto doubledChanged = [](const FileView* before, const FileView* after) {
        std::set<std::string> twice;
        std::set<std::string> twiceAfter;
        if (before)
            before->ByLabel(&twice);
        if (after)
            after->ByLabel(&twiceAfter);
        twice.insert(twiceAfter.begin(), twiceAfter.end());
        const auto values = [](const FileView* file, const std::string& label) {
            std::vector<std::map<std::string, std::string>> out;
            if (file)
                for (const TaskView& t : file->tasks)
                    if (t.label == label)
                        out.push_back(t.Fields());
            return out;
        };
        return std::any_of(twice.begin(), twice.end(), [&](const std::string& label) {
            return values(before, label) != values(after, label);
        });
    };
    std::set<std::string> keys;
    for (const FileView& f : outcome.before.files)
        keys.insert(f.key);
    for (const FileView& f : outcome.after.files)
        keys.insert(f.key);
    for (const std::string& key : keys) {
        for (const auto& [what, value] : Differences(outcome.before.File(key), outcome.after.File(key)))
            if (what.second != "version")
                return;
        if (doubledChanged(outcome.before.File(key), outcome.after.File(key)))
            return;
    }
    for (const auto& [what, value] : Differences(&outcome.before.bin, &outcome.after.bin))
        if (what.second != "version")
            return;
    if (doubledChanged(&outcome.before.bin, &outcome.after.bin))
        return;
    s.Break("undo-visible", outcome.step->Text() + " recorded an undo step that changes nothing the list shows");
}

// ---- (c) --------------------------------------------------------------------------------------

void RestrictedTasksStay(Sequence& s, const StepOutcome& outcome)
{
    if (!outcome.kind || outcome.crashed || !outcome.applied)
        return;
    const StepClass cls = outcome.kind->cls;
    if (cls != StepClass::Edit && cls != StepClass::History && cls != StepClass::Look)
        return;
    for (const FileView& before : outcome.before.files) {
        const FileView* after = outcome.after.File(before.key);
        if (!after)
            continue;
        std::set<std::string> doubled;
        const auto now = after->ByLabel(&doubled);
        for (const auto& [label, task] : before.ByLabel()) {
            if (!task->restricted)
                continue;
            // A label the step made stand twice (an undo brought back the
            // user's own copy of the task, which a move gave ids of its own,
            // beside the restricted one a merge kept): the restricted task
            // stays when one of them is it, unchanged.
            if (doubled.count(label) &&
                std::any_of(after->tasks.begin(), after->tasks.end(), [&](const TaskView& t) {
                    return t.label == label && t.restricted && t.Fields() == task->Fields() &&
                           (!task->folder || after->Order(label) == before.Order(label));
                }))
                continue;
            const auto it = now.find(label);
            const std::string rule = cls == StepClass::History ? "c-history" : "c";
            if (it == now.end()) {
                s.Break(rule, label + " in " + before.key + " is restricted to others for user" +
                                 std::string(1, ActorLetter(outcome.actor)) + ", and " + outcome.step->kind +
                                 " took it away");
                return;
            }
            if (it->second->Fields() != task->Fields() ||
                (task->folder && after->Order(label) != before.Order(label))) {
                s.Break(rule, label + " in " + before.key + " is restricted to others for user" +
                                 std::string(1, ActorLetter(outcome.actor)) + ", and " + outcome.step->kind +
                                 " changed it: \"" + task->name + "\" " + task->owners + " " + task->atts + " -> \"" +
                                 it->second->name + "\" " + it->second->owners + " " + it->second->atts);
                return;
            }
        }
    }
}

bool IsLost(const Actor& actor, const std::string& digest)
{
    return std::any_of(actor.lost.begin(), actor.lost.end(), [&](const CopyEdit& e) { return e.digest == digest; });
}

// A rule that is off found the edit lost: the model lets it go.
void LoseEdit(Actor& actor, const CopyEdit& edit)
{
    const CopyEdit gone = edit;
    actor.lost.push_back(gone);
    actor.edits.erase(std::remove_if(actor.edits.begin(), actor.edits.end(),
                                     [&](const CopyEdit& e) {
                                         return e.label == gone.label && e.att == gone.att && e.file == gone.file;
                                     }),
                      actor.edits.end());
}

// ---- (d) --------------------------------------------------------------------------------------

// Whether a working copy of the program (the state folder's, or the one-time
// folder's) holds these bytes.
bool CopyWaits(const Actor& actor, const std::string& digest)
{
    std::error_code ec;
    for (const std::string& folder : {actor.WorkingCopyFolder(), actor.OneTimeFolder()})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            if (entry.is_regular_file(ec) && entry.path().filename() != "working-copies.ini" &&
                DigestOfBytes(testsupport::ReadFile(entry.path().string())) == digest)
                return true;
    return false;
}

// Whether a file of the program that is not open (`only`: that one) holds
// the edit's task on disk (under its label, or one it had there) with the
// attachment: the copy waits for that file's next open.
bool ClosedFileHolds(Sequence& s, const Actor& actor, const CopyEdit& edit, const std::string& only = "")
{
    for (const auto& [key, path] : actor.setup.files) {
        FileView disk;
        if ((!only.empty() && key != only) || path.empty() || actor.view.File(key) || !s.ReadDisk(path, disk))
            continue;
        for (const TaskView& t : disk.tasks)
            if ((t.label == edit.label || edit.was.count({key, t.label})) && Attachments(t.atts).count(edit.att))
                return true;
    }
    return false;
}

// Whether its own file, open without the task (a cut or a deletion not
// saved yet), holds it on disk: the copy waits for that file, whose
// declined close brings the task back and whose save without it names the
// edit (the bin's emptying asks nothing meanwhile). So too where the task
// on disk lacks the attachment (attached since, not saved): the declined
// close brings the task back without it, and its next open names the edit.
bool OwnFileOnDiskHolds(Sequence& s, const Actor& actor, const CopyEdit& edit)
{
    const auto path = actor.setup.files.find(edit.file);
    FileView disk;
    if (!actor.view.File(edit.file) || path == actor.setup.files.end() || path->second.empty() ||
        !s.ReadDisk(path->second, disk))
        return false;
    return std::any_of(disk.tasks.begin(), disk.tasks.end(), [&](const TaskView& t) { return t.label == edit.label; });
}

// Whether the file the user moved the edit's task out of (neither file
// saved since) holds it on disk with the attachment: the copy waits for
// that file on disk, also while the file is open without the task, and
// its save names the edit.
bool FileLeftHolds(Sequence& s, const Actor& actor, const CopyEdit& edit)
{
    const auto& [key, label] = edit.unsaved_from.first.empty() ? edit.left_unsaved : edit.unsaved_from;
    const auto path = actor.setup.files.find(key);
    FileView disk;
    if (key.empty() || path == actor.setup.files.end() || path->second.empty() || !s.ReadDisk(path->second, disk))
        return false;
    return std::any_of(disk.tasks.begin(), disk.tasks.end(), [&](const TaskView& t) {
        return t.label == label && Attachments(t.atts).count(edit.att);
    });
}

// Whether the bin's task of the edit's label holds its write-back and no
// task of an open file does.
bool WriteBackOnlyInBin(const ActorView& view, const CopyEdit& edit)
{
    const std::string bytes = edit.att + "=" + edit.digest;
    const auto holds = [&](const TaskView& t) {
        return t.label == edit.label && ("," + t.atts).find("," + bytes) != std::string::npos;
    };
    return std::any_of(view.bin.tasks.begin(), view.bin.tasks.end(), holds) &&
           std::none_of(view.files.begin(), view.files.end(), [&](const FileView& file) {
               return std::any_of(file.tasks.begin(), file.tasks.end(), holds);
           });
}

// Whether one task of the label, in one open file, offers the copy.
bool OffersOnce(const ActorView& view, const std::string& label, const std::string& mark)
{
    size_t n = 0;
    for (const FileView& file : view.files)
        for (const TaskView& t : file.tasks)
            if (t.label == label && t.copies.find(mark) != std::string::npos)
                ++n;
    return n == 1;
}

void EditsStayReachable(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    if (!actor.alive)
        return;
    for (CopyEdit& edit : actor.edits) {
        const std::string mark = edit.att + ":edit=" + edit.digest;
        // A write-back that only the bin's task holds (its task deleted or
        // cut with it, no file saved since), while a task of its label in
        // an open file offers the copy (the same cut pasted again): the
        // copy is an edit of that task once more.
        if (edit.written && !edit.named && WriteBackOnlyInBin(actor.view, edit) &&
            OffersOnce(actor.view, edit.label, mark))
            edit.written = false;
        // Waiting for a file another was saved over: the start names it.
        if (outcome.started && std::exchange(edit.file_saved_over, false) && !edit.named && !edit.written) {
            s.Break("d-reach", actor.Name() + "'s unstored edit " + edit.digest + " of " + edit.label + " / " +
                                   edit.att + " waits for " + edit.file +
                                   ", which another file was saved over, and the start did not name it");
            return;
        }
        // (a named edit's task is gone: the program asks about it at each
        // start instead)
        if (edit.written || edit.named)
            continue;
        // Its own task (its label in its file), the tasks of that label in
        // the other files that hold the attachment, and where the program
        // offers the edit.
        // A task restored from the bin under a label of its own, which an
        // undo takes back there and a redo out again: the edit is where
        // the program offers it of the two, under the label it has there.
        if (!edit.from_bin.second.empty()) {
            const auto offers = [&mark](const FileView& file, const std::string& label) {
                return std::any_of(file.tasks.begin(), file.tasks.end(), [&](const TaskView& t) {
                    return t.label == label && t.copies.find(mark) != std::string::npos;
                });
            };
            const FileView* restored = actor.view.File(edit.restored.first);
            if (restored && offers(*restored, edit.restored.second)) {
                edit.file = edit.restored.first;
                edit.label = edit.restored.second;
                edit.in_bin = false;
            } else if (offers(actor.view.bin, edit.from_bin.second)) {
                edit.file = edit.from_bin.first;
                edit.label = edit.from_bin.second;
                edit.in_bin = true;
            }
        }
        const TaskView* own = nullptr;
        std::vector<std::pair<const FileView*, const TaskView*>> others;
        std::vector<std::pair<const FileView*, const TaskView*>> offered;
        for (const FileView& file : actor.view.files) {
            for (const TaskView& t : file.tasks) {
                if (t.copies.find(mark) != std::string::npos)
                    offered.emplace_back(&file, &t);
                if (!Attachments(t.atts).count(edit.att))
                    continue;
                if (t.label == edit.label && file.key == edit.file) {
                    // (a merge may leave two of one label: the one offering it)
                    if (!own || t.copies.find(mark) != std::string::npos)
                        own = &t;
                }
                else if (edit.was.count({file.key, t.label}))
                    others.insert(others.begin(), {&file, &t}); // the places it had first
                else if (t.label == edit.label)
                    others.emplace_back(&file, &t);
            }
        }
        // Only there: never on a second task, nor on another while its own
        // task stands in its file. A program started again after a move
        // into another file that it saved neither file since finds the
        // task where the file it came from holds it: a task of its label
        // in the other file on disk is another program's copy.
        const bool cameBack = outcome.started && own && offered.size() == 1 &&
                              offered.front().first->key == edit.unsaved_from.first &&
                              offered.front().second->label == edit.unsaved_from.second;
        // The user cut its task (the bin's task offered it before the step)
        // and a merge brought another program's version of the task into
        // its file beside the cut: the user's step that let go of the bin's
        // task for the one task of its label that offers it now (the cut's
        // paste, or its redo) took the edit along, and the task of its
        // label in its file is the other program's.
        const auto binOffered = [&edit, &mark](const ActorView& view) {
            return std::any_of(view.bin.tasks.begin(), view.bin.tasks.end(), [&](const TaskView& t) {
                return t.label == edit.label && t.copies.find(mark) != std::string::npos;
            });
        };
        const bool usersStep = outcome.applied && outcome.kind &&
                               (outcome.kind->cls == StepClass::Edit || outcome.kind->cls == StepClass::History);
        const bool tookFromBin = usersStep && edit.in_bin && own && offered.size() == 1 &&
                                 offered.front().second->label == edit.label &&
                                 own->copies.find(mark) == std::string::npos && binOffered(outcome.before) &&
                                 !binOffered(actor.view);
        // The file the start left closed, opened (in the run or by a later
        // start): its task of the edit's label takes the edit back from the
        // older copy of the task, unless the user wrote the copy back or
        // dragged that task since. Only that file's open lets go of it.
        const bool loaded = outcome.started || (outcome.kind && outcome.kind->cls == StepClass::Load);
        const bool givenBack =
            loaded && offered.size() == 1 && !edit.written && (!own || own->parent == edit.given_parent) &&
            edit.given_at_start == std::make_pair(offered.front().first->key, offered.front().second->label);
        if (loaded && actor.view.File(edit.given_at_start.first) != nullptr)
            edit.given_at_start = {};
        // The user moved the folder of the task that offered it into
        // another file, which offers it there now: a task of its label that
        // stays in its file is another (another program's move of it, which
        // a merge kept beside it).
        const bool movedWithFolder =
            usersStep && outcome.step && outcome.step->kind == "move" && offered.size() == 1 &&
            offered.front().first->key == outcome.step->Arg(2) &&
            offered.front().second->parent == outcome.step->Arg(1) && [&] {
                const FileView* before = outcome.before.File(edit.file);
                return before && std::any_of(before->tasks.begin(), before->tasks.end(), [&](const TaskView& t) {
                           return t.label == edit.label && t.parent == outcome.step->Arg(1) &&
                                  t.copies.find(mark) != std::string::npos;
                       });
            }();
        if (offered.size() > 1 || (own && !offered.empty() && offered.front().second != own && !cameBack &&
                                   !tookFromBin && !givenBack && !movedWithFolder)) {
            std::string where;
            for (const auto& [file, t] : offered)
                where += " " + file->key + ":" + t->label;
            s.Break("d-phantom", actor.Name() + "'s edit " + edit.digest + " of " + edit.label + " / " + edit.att +
                                     " in " + edit.file + " is offered on" + where);
            return;
        }
        if (offered.size() == 1) {
            // Its task, wherever it went: a move into another file keeps its
            // label; a task cut and pasted where a file saved as another
            // holds its label took a new one (the paste said so), and has
            // the old one again where it comes back.
            const auto& [file, t] = offered.front();
            const std::pair<std::string, std::string> place{file->key, t->label};
            if (t->label == edit.label || edit.was.count(place) || place == edit.unsaved_from) {
                edit.replaced_by_another = false;
                edit.undone_away = false;
                edit.unattached = false;
                edit.bare_in_bin = false;
                edit.stripped = false;
                // A start or an open that found the task in a file on disk
                // (its deletion or cut never saved there) binds the edit to
                // it, not to the task the deletion left in the bin.
                if (outcome.started && edit.in_bin && file->key != edit.file) {
                    edit.given_at_start = {edit.file, edit.label};
                    edit.given_parent = t->parent;
                }
                if (outcome.started || (outcome.kind && outcome.kind->cls == StepClass::Load))
                    edit.in_bin = false;
                if (t->label != edit.label)
                    edit.was.insert({edit.file, edit.label});
                // Into another file by the user's move: until a save, the
                // file on disk it came from holds it where it was (the
                // first of such moves in a row; moved back into that file,
                // it is there again).
                if (file->key != edit.file) {
                    const bool moved = outcome.kind && outcome.kind->cls == StepClass::Edit;
                    if (!moved || file->key == edit.unsaved_from.first)
                        edit.unsaved_from = {};
                    else if (edit.unsaved_from.first.empty()) {
                        edit.unsaved_from = {edit.file, edit.label};
                        edit.unsaved_from_version = edit.version;
                    }
                }
                edit.file = file->key;
                edit.label = t->label;
                edit.parent = t->parent;
                edit.version = t->version;
                edit.bin_version.clear();
                continue;
            }
        }
        if (edit.replaced_by_another)
            continue;
        // The user's own steps tell where the task is: in the bin after a
        // deletion or a cut, out of it after a restore, a paste, an undo.
        // A task of the label with the attachment in an open file, and in
        // the bin, as the view shows them.
        const auto where = [&edit](const ActorView& view, bool& present, bool& inBin) {
            present = false;
            inBin = false;
            for (const FileView& file : view.files)
                for (const TaskView& t : file.tasks)
                    present = present || (t.label == edit.label && Attachments(t.atts).count(edit.att));
            for (const TaskView& t : view.bin.tasks)
                inBin = inBin || (t.label == edit.label && Attachments(t.atts).count(edit.att));
        };
        bool present = false;
        bool inBin = false;
        where(actor.view, present, inBin);
        // A task of the label where this program last offered the edit on
        // it (its parent and version unchanged); not in a twin of its file
        // (saved as another and opened again), whose task of the same
        // place and version is another.
        bool same = false;
        for (const FileView& file : actor.view.files)
            if (file.key == edit.file || !actor.Twins(file.key, edit.file))
                for (const TaskView& t : file.tasks)
                    if (t.label == edit.label && Attachments(t.atts).count(edit.att))
                        same = same || edit.version.empty() || (t.parent == edit.parent && t.version == edit.version);
        bool binOffers = false;
        for (const TaskView& t : actor.view.bin.tasks)
            if (t.label == edit.label && Attachments(t.atts).count(edit.att) &&
                t.copies.find(mark) != std::string::npos) {
                binOffers = true;
                edit.bin_version = t.version;
            }
        // Only a step that took the task into the bin or out of it tells:
        // one skipped (nothing to undo) or one that left it where it was
        // (an edit of another task) leaves the bin's task the user's, also
        // after a merge brought another program's version of it into the
        // file; a step that took it into the bin beside such a version
        // (an undo of its restore) put it there.
        const StepClass step = outcome.kind ? outcome.kind->cls : StepClass::Look;
        if ((step == StepClass::Edit || step == StepClass::History) && outcome.applied) {
            // Tasks of its label with the attachment: in its own file, and
            // in the other files.
            const auto holds = [&](const FileView* file) {
                if (file)
                    for (const TaskView& t : file->tasks)
                        if (t.label == edit.label && Attachments(t.atts).count(edit.att))
                            return true;
                return false;
            };
            const auto elsewhere = [&](const ActorView& view) {
                size_t n = 0;
                for (const FileView& file : view.files)
                    if (file.key != edit.file)
                        for (const TaskView& t : file.tasks)
                            n += t.label == edit.label && Attachments(t.atts).count(edit.att) ? 1 : 0;
                return n;
            };
            const bool own = holds(actor.view.File(edit.file));
            const bool ownBefore = holds(outcome.before.File(edit.file));
            const size_t others = elsewhere(actor.view);
            const size_t othersBefore = elsewhere(outcome.before);
            // The step took its own task out of its file into the bin and
            // brought none of its label elsewhere: a task of the label that
            // another file showed before (its twin in a file saved as
            // another, opened again) is another task. A task of the label
            // that a merge brought into its file before the step is another
            // program's too.
            // So too where a task of its label that a merge brought in
            // beside the one that offered it stays in its file (another
            // program's version of the cut original, not where this program
            // last offered the edit): the step took the one that offered it
            // out (an undo of its paste), and the bin's task, the cut
            // original, holds the edit again.
            const auto count = [&](const FileView* file) {
                return !file ? 0 : std::count_if(file->tasks.begin(), file->tasks.end(), [&edit](const TaskView& t) {
                    return t.label == edit.label && Attachments(t.atts).count(edit.att);
                });
            };
            const bool twinStays =
                own && !same && count(actor.view.File(edit.file)) < count(outcome.before.File(edit.file));
            const bool left = ownBefore && (!own || twinStays) && others <= othersBefore;
            // The step moved a task of its label from one open file into
            // another and left the bin's alone: while the edit's task is in
            // the bin, that one is another (another program's version that
            // a merge brought in, or the twin in a file saved as another),
            // and the edit stays with the bin's. A cut and paste of it
            // leaves the cut's original in the bin beside the bin's.
            const auto binned = [&edit](const ActorView& view) {
                return std::count_if(view.bin.tasks.begin(), view.bin.tasks.end(), [&edit](const TaskView& t) {
                    return t.label == edit.label && Attachments(t.atts).count(edit.att);
                });
            };
            const size_t shownNow = (own ? 1 : 0) + others;
            const size_t shownBefore = (ownBefore ? 1 : 0) + othersBefore;
            const bool movedBeside = edit.in_bin && own != ownBefore && shownNow == shownBefore &&
                                     binned(actor.view) >= binned(outcome.before);
            // The step took the attachment off its task (the task of its
            // label still stands in its file) and brought no task of its
            // label into the bin: the task went nowhere, and a task of its
            // label in the bin (one an earlier cut left there) is another.
            const FileView* ownFile = actor.view.File(edit.file);
            const bool stands = ownFile && std::any_of(ownFile->tasks.begin(), ownFile->tasks.end(),
                                                       [&edit](const TaskView& t) { return t.label == edit.label; });
            const bool stripped = ownBefore && !own && stands && binned(actor.view) <= binned(outcome.before);
            if (stripped)
                edit.stripped = true;
            // So too a step that changed no task of its label with the
            // attachment (an edit of another task, once the attachment is
            // off its task): it put nothing into the bin.
            const bool untouched = !ownBefore && !own && others == othersBefore &&
                                   binned(actor.view) == binned(outcome.before);
            // Tasks of its label, with the attachment or not, in its own
            // file and in the bin.
            const auto labelled = [&edit](const std::vector<TaskView>& tasks) {
                return std::count_if(tasks.begin(), tasks.end(),
                                     [&edit](const TaskView& t) { return t.label == edit.label; });
            };
            const FileView* ownFileBefore = outcome.before.File(edit.file);
            const long standingBefore = ownFileBefore ? labelled(ownFileBefore->tasks) : 0;
            const long standingNow = ownFile ? labelled(ownFile->tasks) : 0;
            if (!ownBefore && !own && standingNow < standingBefore &&
                labelled(actor.view.bin.tasks) > labelled(outcome.before.bin.tasks))
                edit.bare_in_bin = true;
            else if ((own && !ownBefore) || others > othersBefore || standingNow > standingBefore ||
                     labelled(actor.view.bin.tasks) < labelled(outcome.before.bin.tasks))
                edit.bare_in_bin = false;
            // The bin's task that offered the edit before the step offers
            // it still, in the same version: the task of its label the step
            // brought into a file is another (another program's version that
            // a merge brought in beside the user's cut, its deletion undone).
            const auto binOffer = [&edit, &mark](const ActorView& view) {
                for (const TaskView& t : view.bin.tasks)
                    if (t.label == edit.label && t.copies.find(mark) != std::string::npos)
                        return t.version;
                return std::string();
            };
            const std::string offeredInBin = binOffer(outcome.before);
            const bool binKeeps = edit.in_bin && !offeredInBin.empty() && offeredInBin == binOffer(actor.view);
            // Its own file is closed, and its disk holds the task: the copy
            // waits for that file's next open, and a task of its label the
            // step took out of another file into the bin is another (the
            // original of the cut it was pasted from, its cut never saved).
            const bool waitsForClosedFile = actor.view.File(edit.file) == nullptr && !edit.in_bin &&
                                            ClosedFileHolds(s, actor, edit, edit.file);
            if (!inBin || edit.unattached ||
                (!movedBeside && !binKeeps && ((own && !ownBefore) || others > othersBefore)))
                edit.in_bin = false;
            else if ((!present || left) && !stripped && !untouched && !waitsForClosedFile)
                edit.in_bin = true;
        }
        // The user deleted the task; the task of its label that another
        // program's save brought into a file stands elsewhere, or in another
        // version, than this program last saw it: it is another task, and the
        // edit stays with the bin's.
        if (edit.in_bin && !same && binOffers)
            continue;
        // So too the task the user stripped of the attachment and then cut
        // or deleted: the bin's task keeps the copy, offering it nowhere.
        if (edit.bare_in_bin && !same && CopyWaits(actor, edit.digest) &&
            std::any_of(actor.view.bin.tasks.begin(), actor.view.bin.tasks.end(),
                        [&edit](const TaskView& t) { return t.label == edit.label; }))
            continue;
        // A program started again after the user cut the task and pasted
        // it into another file, neither file saved since, where the file it
        // came from holds it no more (another program's save took it out):
        // the task the cut left in the bin, which the bin's file holds,
        // keeps the edit; a task of its label in the other file is another
        // program's copy.
        if (outcome.started && offered.empty() && !edit.unsaved_from.first.empty()) {
            const auto holdsIt = [&edit](const TaskView& t) {
                return t.label == edit.unsaved_from.second && Attachments(t.atts).count(edit.att);
            };
            const FileView* from = actor.view.File(edit.unsaved_from.first);
            const bool fromHolds = from && std::any_of(from->tasks.begin(), from->tasks.end(), holdsIt);
            const bool binKeeps =
                std::any_of(actor.view.bin.tasks.begin(), actor.view.bin.tasks.end(), [&](const TaskView& t) {
                    return holdsIt(t) && t.copies.find(mark) != std::string::npos;
                });
            if (!fromHolds && binKeeps) {
                edit.file = edit.unsaved_from.first;
                edit.label = edit.unsaved_from.second;
                edit.unsaved_from = {};
                edit.in_bin = true;
                continue;
            }
        }
        // So too where the file the user moved it out of is closed, its
        // disk holding the task (its close declined), and the file it went
        // into came back from its disk without the move (the program
        // killed): the copy waits for that closed file's next open; a task
        // of its label the other file holds on disk is an older copy.
        if (outcome.started && offered.empty() && !edit.unsaved_from.first.empty() &&
            actor.view.File(edit.unsaved_from.first) == nullptr && FileLeftHolds(s, actor, edit) &&
            CopyWaits(actor, edit.digest)) {
            edit.file = edit.unsaved_from.first;
            edit.label = edit.unsaved_from.second;
            edit.version = edit.unsaved_from_version;
            edit.parent.clear();
            edit.unsaved_from = {};
            continue;
        }
        // The file the program last offered it in is closed, and its disk
        // still holds the task: the copy waits for that file's next open. A
        // task of its label in another open file is another program's move
        // of it, which that file on disk has not taken in yet (its next
        // save's merge does, and names the edit then). Its disk holds the
        // task no more, and this program never moved it (no place it had
        // elsewhere): another program moved it into the other file under
        // new ids, which nothing links to the copy; the copy waits all the
        // same, and the file's next open names it.
        const bool movedByAnother =
            edit.unsaved_from.first.empty() && std::none_of(others.begin(), others.end(), [&edit](const auto& other) {
                return edit.was.count({other.first->key, other.second->label}) > 0;
            });
        // (So too after the user's cut into the bin, when a kill lost the
        // bin's change: the bin holds no task of its label, or only one in
        // another version than the one that last offered the edit, which an
        // earlier cut left there and a save of a file put on disk.)
        const bool binLost =
            edit.in_bin && std::none_of(actor.view.bin.tasks.begin(), actor.view.bin.tasks.end(), [&edit](const TaskView& t) {
                return t.label == edit.label && (edit.bin_version.empty() || t.version == edit.bin_version);
            });
        if (!own && (!edit.in_bin || binLost) && actor.view.File(edit.file) == nullptr &&
            CopyWaits(actor, edit.digest) && (ClosedFileHolds(s, actor, edit, edit.file) || movedByAnother))
            continue;
        // Not offered. Its task elsewhere: at a place it had before (a file
        // on disk still holds it there), or one of its label in another
        // file, but not in one that holds the same tasks (that task is
        // another), nor while its own file shows its task without the
        // attachment (the user took it off; a task of its label that
        // another program's move brought into another file is that
        // program's, which this program's file has not merged in yet).
        const TaskView* shown = own;
        std::string shownIn = edit.file;
        const FileView* ownFile = actor.view.File(edit.file);
        // Its own file shows the task the user took the attachment off
        // where the program last offered the edit, beside a task of its
        // label with the attachment that a merge brought in (another
        // program's move of the task, which the merge kept beside the
        // user's change): the copy stays with the user's task, and an undo
        // brings the attachment back.
        const bool strippedWhereOffered =
            own && ownFile && !edit.parent.empty() && own->parent != edit.parent &&
            CopyWaits(actor, edit.digest) &&
            std::any_of(ownFile->tasks.begin(), ownFile->tasks.end(), [&edit](const TaskView& t) {
                return t.label == edit.label && t.parent == edit.parent && !Attachments(t.atts).count(edit.att);
            });
        if (strippedWhereOffered)
            continue;
        const bool strippedInOwnFile =
            ownFile && std::any_of(ownFile->tasks.begin(), ownFile->tasks.end(),
                                   [&edit](const TaskView& t) { return t.label == edit.label; });
        // The task the user took the attachment off, moved since out of its
        // file (into another, beside another program's version of the task
        // that holds the attachment): the copy stays with it.
        const auto bare = [&edit](const TaskView& t) {
            return t.label == edit.label && !Attachments(t.atts).count(edit.att);
        };
        const bool strippedElsewhere =
            edit.stripped && !own && offered.empty() && CopyWaits(actor, edit.digest) &&
            (std::any_of(actor.view.files.begin(), actor.view.files.end(),
                         [&](const FileView& f) { return std::any_of(f.tasks.begin(), f.tasks.end(), bare); }) ||
             std::any_of(actor.view.bin.tasks.begin(), actor.view.bin.tasks.end(), bare));
        if (strippedElsewhere)
            continue;
        // The same task moved into another file, and a merge then brought
        // another program's version of it (not where this program last
        // offered the edit), the attachment on it, back into the file it
        // left: that version is newer than the bytes the copy was handed
        // out of, and the copy stays with the user's stripped task. So too
        // where the user's stripped task stands in its own file beside a
        // task of its label with the attachment that the user moved in
        // from a twin file (the file saved as another, opened again).
        const bool strippedBesideNewer =
            edit.stripped && own && offered.empty() && CopyWaits(actor, edit.digest) && !edit.version.empty() &&
            (own->version != edit.version || own->parent != edit.parent) &&
            std::any_of(actor.view.files.begin(), actor.view.files.end(),
                        [&](const FileView& f) { return std::any_of(f.tasks.begin(), f.tasks.end(), bare); });
        if (strippedBesideNewer)
            continue;
        if (!own && !strippedInOwnFile)
            for (const auto& [file, t] : others)
                if (edit.was.count({file->key, t->label}) || !actor.Twins(file->key, edit.file)) {
                    shown = t;
                    shownIn = file->key;
                    break;
                }
        if (!shown) {
            // No open file shows its task with the attachment. The edit is
            // still reachable when the bin's task offers it (checked against
            // the model by d-phantom), when its file is closed and the copy
            // waits in the program's folders for the file's next open, or
            // when its task stands in an open file without the attachment
            // (the user took it off, and may have moved the task since: an
            // undo brings it back, and the close's question names the copy
            // meanwhile), or when an undo took its task out of the open
            // files with no task in the bin to take the edit (a redo brings
            // the task back). Anything else lost it unnamed: a restore, an
            // undo or a merge that let go of its task.
            const bool binOffered = std::any_of(actor.view.bin.tasks.begin(), actor.view.bin.tasks.end(),
                                                [&mark](const TaskView& t) {
                                                    return t.copies.find(mark) != std::string::npos;
                                                });
            if (!offered.empty() || binOffered)
                continue;
            const FileView* file = actor.view.File(edit.file);
            const bool stands = std::any_of(actor.view.files.begin(), actor.view.files.end(), [&](const FileView& f) {
                return std::any_of(f.tasks.begin(), f.tasks.end(), [&](const TaskView& t) {
                    return (f.key == edit.file || !actor.Twins(f.key, edit.file)) &&
                           (t.label == edit.label || edit.was.count({f.key, t.label}));
                });
            });
            if (stands)
                continue;
            // The same in the bin (the task stripped of the attachment, then
            // deleted): the undos bring both back, and the copy waits.
            const bool binStands = std::any_of(actor.view.bin.tasks.begin(), actor.view.bin.tasks.end(),
                                               [&](const TaskView& t) { return t.label == edit.label; });
            // So too while the file the user moved it out of (neither file
            // saved since) is closed: only another program can have saved
            // that file since, and its next open names the edit should
            // that save have taken the task away.
            const bool leftClosed =
                !edit.unsaved_from.first.empty() && actor.view.File(edit.unsaved_from.first) == nullptr;
            // Its own file is open without the task, and another program
            // saved it since this program last read or wrote it: the
            // program holds its task there on disk by what it read, and the
            // file's next save or open names the edit should that save have
            // taken the task away.
            const bool ownFileSavedByOthers = file && SavedByOthers(s, actor, edit.file);
            if (CopyWaits(actor, edit.digest) && (!file || binStands || ClosedFileHolds(s, actor, edit) ||
                                                  FileLeftHolds(s, actor, edit) || leftClosed ||
                                                  OwnFileOnDiskHolds(s, actor, edit) || ownFileSavedByOthers))
                continue;
            // An undo took it off the one task that offered it (or held
            // it written back, the file not saved since), and the bin
            // holds no task of its label to take it back (the bin emptied
            // since the cut whose paste was undone): a redo brings the task
            // back, and the copy waits until then.
            const std::string held = edit.att + "=" + edit.digest;
            const bool offeredBefore =
                std::any_of(outcome.before.files.begin(), outcome.before.files.end(), [&](const FileView& f) {
                    return std::any_of(f.tasks.begin(), f.tasks.end(), [&](const TaskView& t) {
                        return t.copies.find(mark) != std::string::npos ||
                               (t.label == edit.label && Attachments(t.atts).count(edit.att) &&
                                t.atts.find(held) != std::string::npos);
                    });
                });
            if (step == StepClass::History && outcome.applied && offeredBefore && !binStands)
                edit.undone_away = true;
            if (edit.undone_away && !binStands && CopyWaits(actor, edit.digest))
                continue;
            s.Break("d-reach", actor.Name() + "'s unstored edit " + edit.digest + " of " + edit.label + " / " +
                                   edit.att + " is offered on no task and was not named: " +
                                   (file ? edit.file + " holds no task " + edit.label +
                                               ", no closed file on disk holds it, nor does the bin offer it"
                                         : edit.file + " is closed, and the program's folders hold no copy of it"));
            if (!s.Broken())
                LoseEdit(actor, edit);
            return;
        }
        const std::string seen = " " + shownIn + ":" + shown->copies +
                                 (shown->check_write_back ? " (編集ファイル更新 on)" : "");
        // Which meeting lost it: a close cancelled after いいえ to the copies'
        // question; another program's move or new version of the task,
        // brought in by a merge or a read; or this program's own steps.
        std::string rule = "d-reach";
        const bool cancelled = std::any_of(outcome.said.begin(), outcome.said.end(), [](const std::string& line) {
            return line == "close cancelled" || line == "exit cancelled";
        });
        const StepClass cls = outcome.kind ? outcome.kind->cls : StepClass::Look;
        if (cancelled && outcome.step && std::find(outcome.step->args.begin(), outcome.step->args.end(), "n") !=
                                             outcome.step->args.end())
            rule = "d-reach-cancel";
        else if (cls != StepClass::Edit && cls != StepClass::History && !edit.version.empty() &&
                 (shown->parent != edit.parent || shown->version != edit.version) &&
                 Contested(s, actor, shownIn, edit.label, "here")) {
            // An edit the program named as one no task can take (another
            // program's deletion merged in) waits for the user's word at
            // each start, whatever version of its task another program
            // brings back later.
            if (edit.named)
                continue;
            rule = "d-reach-merge";
        }
        s.Break(rule, actor.Name() + "'s unstored edit " + edit.digest + " of " + edit.label + " / " + edit.att +
                          " is not offered on its task; the copies show" + seen);
        if (!s.Broken())
            LoseEdit(actor, edit);
        return;
    }
}

void EditsAreKept(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || !(outcome.crashed || outcome.ended || outcome.started ||
                               (outcome.kind && outcome.kind->cls == StepClass::World)))
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    if (actor.edits.empty())
        return;
    const std::set<std::string> digests = s.OwnDigests(actor);
    // A write-back that a file of the program on disk holds (its bin's too,
    // whose tasks keep the stores of the files they came from) is stored.
    // (Each with its key: a task of the file under a label it had there,
    // the cut's original, holds the bytes as well.)
    std::vector<std::pair<std::string, FileView>> disks;
    std::vector<std::pair<std::string, std::string>> paths = {{"", actor.root + "/config/Vorn5/recycler"}};
    for (const auto& [key, path] : actor.setup.files)
        paths.emplace_back(key, path);
    for (const auto& [key, path] : paths) {
        FileView disk;
        if (!path.empty() && s.ReadDisk(path, disk))
            disks.emplace_back(key, disk);
    }
    const auto onDisk = [&](const CopyEdit& e) {
        for (const auto& [key, disk] : disks)
            for (const TaskView& t : disk.tasks)
                if ((t.label == e.label || (!key.empty() && key == e.file && e.was.count({key, t.label}))) &&
                    t.atts.find(e.att + "=" + e.digest) != std::string::npos)
                    return true;
        return false;
    };
    const std::string rule = outcome.step->kind == "reboot" ? "d-reboot" : "d-keep";
    for (auto edit = actor.edits.begin(); edit != actor.edits.end();) {
        if ((edit->written && actor.alive) || digests.count(edit->digest)) {
            ++edit;
            continue;
        }
        if (onDisk(*edit)) {
            actor.stored.push_back(*edit);
            edit = actor.edits.erase(edit);
            continue;
        }
        s.Break(rule, actor.Name() + "'s unstored edit " + edit->digest + " of " + edit->label + " / " + edit->att +
                          " is gone from its folders");
        if (s.Broken())
            return;
        // The rule is off: the edit is gone, and the model knows it.
        actor.lost.push_back(*edit);
        edit = actor.edits.erase(edit);
    }
}

// A write-back that a save stored (the user's 編集ファイル更新, the watchdog's,
// or はい to the copies' question of a close or the end) is in the file that
// holds its task: an edit never goes into another file than its task's.
void StoredEditsStayWithTheirTask(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || outcome.misplaced.empty())
        return;
    const auto& [edit, key] = outcome.misplaced.front();
    s.Break("d-file", s.ActorAt(outcome.actor).Name() + "'s edit " + edit.digest + " of " + edit.label + " / " +
                          edit.att + ", whose task stands in " + edit.file + ", was stored into " + key);
}

void OfferedEditsAreEdits(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    if (!actor.alive)
        return;
    std::vector<const FileView*> files;
    for (const FileView& f : actor.view.files)
        files.push_back(&f);
    files.push_back(&actor.view.bin);
    for (const FileView* file : files) {
        for (const TaskView& t : file->tasks) {
            if (t.copies == "-")
                continue;
            std::istringstream in(t.copies);
            for (std::string item; std::getline(in, item, ',');) {
                const size_t at = item.find(":edit=");
                if (at == std::string::npos)
                    continue;
                const std::string att = item.substr(0, at);
                const std::string digest = item.substr(at + 6);
                const bool known = IsLost(actor, digest) ||
                                   std::any_of(actor.edits.begin(), actor.edits.end(), [&](const CopyEdit& e) {
                                       return (e.label == t.label ||
                                               (file == &actor.view.bin && e.from_bin.second == t.label)) &&
                                              e.att == att && e.digest == digest &&
                                              (file == &actor.view.bin || e.file == file->key);
                                   });
                if (!known) {
                    s.Break("d-phantom", actor.Name() + " offers " + t.label + " / " + att + " in " + file->key +
                                             " as an unstored edit (" + digest +
                                             "), but its user made no such edit or stored it already");
                    return;
                }
            }
        }
    }
}

void WriteBacksWriteOwnEdits(Sequence& s, const StepOutcome& outcome)
{
    if (!outcome.kind || outcome.kind->cls != StepClass::Edit || outcome.crashed || !outcome.applied)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    for (const FileView& before : outcome.before.files) {
        const FileView* after = outcome.after.File(before.key);
        if (!after)
            continue;
        const auto now = after->ByLabel();
        for (const auto& [label, task] : before.ByLabel()) {
            const auto it = now.find(label);
            if (it == now.end())
                continue;
            const auto was = Attachments(task->atts);
            for (const auto& [name, digest] : Attachments(it->second->atts)) {
                const auto old = was.find(name);
                if (old == was.end() || old->second == digest)
                    continue;
                const bool own = std::any_of(actor.edits.begin(), actor.edits.end(), [&](const CopyEdit& e) {
                    return e.label == label && e.att == name && e.digest == digest;
                });
                if (!own) {
                    s.Break("d-over", outcome.step->kind + " of " + actor.Name() + " wrote " + label + " / " + name +
                                          " in " + before.key + " as " + digest + " over " + old->second +
                                          ": no edit of its user holds those bytes");
                    return;
                }
            }
        }
    }
}

// A working-copy edit another program wrote back and saved, which the file
// held when this program's save merged it in (the file on the shared
// folder, or the server copy of a synchronised one), is in this program's
// list after that save, unless its user changed that task since its last
// save.
void StoredWriteBacksReachTheOthers(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || outcome.crashed || outcome.ended)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    for (const std::string& key : outcome.saved) {
        const FileView* after = outcome.after.File(key);
        if (!after)
            continue;
        const auto& sources = after->synced ? outcome.server_copy_before : outcome.disk_before;
        const auto source = sources.find(key);
        if (source == sources.end())
            continue;
        std::set<std::string> doubled;
        const auto held = source->second.ByLabel(&doubled);
        const auto listed = after->ByLabel(&doubled);
        const auto intents = actor.intents.find(key);
        const auto changedHere = [&](const std::string& label) {
            if (intents == actor.intents.end())
                return false;
            return std::any_of(intents->second.begin(), intents->second.end(),
                               [&](const auto& intent) { return intent.first.first == label; });
        };
        for (const Actor& other : s.Actors()) {
            if (other.index == actor.index)
                continue;
            for (const CopyEdit& e : other.stored) {
                if (e.file != key || doubled.count(e.label) || changedHere(e.label))
                    continue;
                const auto was = held.find(e.label);
                const auto now = listed.find(e.label);
                if (was == held.end() || now == listed.end())
                    continue;
                const auto onDisk = Attachments(was->second->atts);
                const auto at = onDisk.find(e.att);
                if (at == onDisk.end() || at->second != e.digest)
                    continue;
                const auto shown = Attachments(now->second->atts);
                const auto it = shown.find(e.att);
                if (it != shown.end() && it->second == e.digest)
                    continue;
                s.Break("a-merge", other.Name() + "'s stored write-back " + e.digest + " of " + e.label + " / " +
                                       e.att + " was in " + key + " when " + actor.Name() +
                                       "'s save merged it, but the list shows " + now->second->atts);
                return;
            }
        }
    }
}

// ---- (e) --------------------------------------------------------------------------------------

// The attachments the server copy of the file names that the server lacks
// and the program at `path` holds (it could upload them).
std::vector<std::string> MissingOnServer(Sequence& s, const std::string& path)
{
    std::vector<std::string> missing;
    FileView copy;
    std::vector<GUID> ids;
    if (path.empty() || !s.ReadServer(path, copy, &ids))
        return missing;
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(s.ServerFolder(), ec))
        names.insert(entry.path().filename().string());
    const std::filesystem::path local(path);
    const std::string store =
        (local.parent_path() / (local.stem().string() + "(attachment)")).string();
    for (const GUID& id : ids) {
        const std::string guid = Utf8FromWide(GuidToWString(id));
        const bool there = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return name.size() > guid.size() + 4 &&
                   name.compare(name.size() - guid.size() - 4, guid.size() + 4, guid + ".bin") == 0;
        });
        if (!there && std::filesystem::exists(store + "/" + guid, ec))
            missing.push_back(guid);
    }
    return missing;
}

void ServerHoldsNamedAttachments(Sequence& s, const StepOutcome& outcome)
{
    // After a save of a running program (its uploads have had their turn),
    // and after a start (what an earlier end left pending has had its turn).
    if (outcome.actor < 0 || outcome.crashed || outcome.ended)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    std::set<std::string> keys = outcome.saved;
    if (outcome.started)
        for (const FileView& file : outcome.after.files)
            if (file.synced)
                keys.insert(file.key);
    for (const std::string& key : keys) {
        const std::vector<std::string> missing = MissingOnServer(s, PathOf(actor, outcome, key));
        if (!missing.empty()) {
            s.Break("e", "after " + actor.Name() + "'s " + (outcome.started ? "start" : "save of " + key) +
                             " the server copy of " + key + " names attachment " + missing.front() +
                             ", which the server lacks and " + actor.Name() + " holds");
            return;
        }
    }
}

// ---- (f) --------------------------------------------------------------------------------------

std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a);
    std::istringstream y(b);
    std::string lx, ly;
    int line = 1;
    while (true) {
        const bool gx = static_cast<bool>(std::getline(x, lx));
        const bool gy = static_cast<bool>(std::getline(y, ly));
        if (!gx && !gy)
            return "";
        if (!gx)
            lx = "(end)";
        if (!gy)
            ly = "(end)";
        if (lx != ly || !gx || !gy)
            return "line " + std::to_string(line) + ": list \"" + lx + "\", file \"" + ly + "\"";
        ++line;
    }
}

void ListShowsTheFile(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || outcome.crashed)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    std::set<std::string> keys = outcome.saved;
    const bool loaded = outcome.kind && (outcome.kind->cls == StepClass::Load || outcome.started);
    if (loaded)
        for (const FileView& f : outcome.after.files)
            if (!outcome.before.File(f.key) && !f.path.empty() && !f.modified)
                keys.insert(f.key);
    for (const std::string& key : keys) {
        const FileView* shown = outcome.after.File(key);
        if (!shown || shown->path.empty())
            continue;
        FileView disk;
        if (!s.ReadDisk(shown->path, disk))
            continue;
        const std::string diff = FirstDifference(shown->Text(), disk.Text());
        if (!diff.empty()) {
            s.Break("f", actor.Name() + "'s list of " + key + " is not what the file holds after " +
                             outcome.step->kind + ": " + diff);
            return;
        }
        if (s.RuleOn("f-server") && shown->synced && outcome.saved.count(key) && !Says(outcome, "box")) {
            FileView copy;
            if (s.ReadServer(shown->path, copy)) {
                const std::string remote = FirstDifference(disk.Text(), copy.Text());
                if (!remote.empty()) {
                    s.Break("f-server", "after " + actor.Name() + "'s save of " + key +
                                            " the server copy is not the file: " + remote);
                    return;
                }
            }
        }
    }
}

// ---- (g) --------------------------------------------------------------------------------------

void NothingOutsideIsTouched(Sequence& s, const StepOutcome& outcome)
{
    for (const std::string& line : outcome.said) {
        if (line.rfind("(g)", 0) == 0) {
            s.Break("g", s.ActorAt(outcome.actor).Name() + " " + line.substr(4));
            return;
        }
    }
    if (s.OutsideState() != s.OutsideStateAtStart()) {
        s.Break("g", "the folder outside every program changed");
        return;
    }
    for (const FileView& f : outcome.after.files)
        for (const TaskView& t : f.tasks)
            for (const auto& [name, digest] : Attachments(t.atts))
                if (digest == s.SecretDigest()) {
                    s.Break("g", t.label + " / " + name + " in " + f.key + " holds the outside secret");
                    return;
                }
}

// ---- (h) --------------------------------------------------------------------------------------

void OneTimeFolderHoldsOnlyEdits(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || !outcome.ended)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    // The labels some file of the program on disk holds, its bin's too: a
    // kept edit of any other task is one no question can reach.
    std::set<std::string> labels;
    std::vector<std::string> paths = {actor.root + "/config/Vorn5/recycler"};
    for (const auto& [key, path] : actor.setup.files)
        paths.push_back(path);
    for (const std::string& path : paths) {
        FileView disk;
        if (!path.empty() && s.ReadDisk(path, disk))
            for (const TaskView& t : disk.tasks)
                labels.insert(t.label);
    }
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> entries;
    for (const std::string& folder : {actor.OneTimeFolder(), actor.WorkingCopyFolder()})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            entries.push_back(entry);
    for (const auto& entry : entries) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        if (name == "working-copies.ini" || name.rfind("【一時フォルダ】", 0) == 0)
            continue;
        const std::string digest = DigestOfBytes(testsupport::ReadFile(entry.path().string()));
        const auto edit = std::find_if(actor.edits.begin(), actor.edits.end(),
                                       [&](const CopyEdit& e) { return e.digest == digest; });
        if (edit == actor.edits.end() && IsLost(actor, digest))
            continue;
        if (edit == actor.edits.end()) {
            s.Break("h", "after " + actor.Name() + "'s end its folders keep " + entry.path().string() +
                             " (" + digest + "), which holds no edit of its user");
            return;
        }
        // Kept, its task in no file: the next start must name it (the
        // program may not know yet: another program's deletion it never
        // read); one named already waits for that start's question too.
        edit->orphaned = !labels.count(edit->label);
    }
}

void OrphanedEditsAreNamedAtTheStart(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || !outcome.started)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    std::set<std::string> labels;
    for (const FileView& file : outcome.after.files)
        for (const TaskView& t : file.tasks)
            labels.insert(t.label);
    for (const TaskView& t : outcome.after.bin.tasks)
        labels.insert(t.label);
    for (CopyEdit& edit : actor.edits) {
        if (!edit.orphaned)
            continue;
        edit.orphaned = false;
        if (labels.count(edit.label) || edit.named)
            continue;
        s.Break("h-orphan", actor.Name() + " kept the edit " + edit.digest + " of " + edit.label + " / " + edit.att +
                                " at its end, a task no file or bin of it holds, and its start did not name it");
        return;
    }
}

// ---- the day check --------------------------------------------------------------------------

// A task the day check made from a folder's rule (SimulationSteps.cpp
// gives each day's task a label of its own).
bool IsDaysTask(const TaskView& t) { return !t.folder && t.label.rfind("T50-", 0) == 0; }

// The labels of the days' tasks a folder of the file holds twice. A folder
// stands twice when a merge kept one program's move of it (which gives it
// new ids) beside another's change of it: each copy has the rule, and
// each makes the day's task once.
std::set<std::string> DaysTasksTwice(const FileView& file)
{
    std::set<std::string> twice;
    std::map<std::pair<size_t, std::string>, int> seen;
    std::vector<size_t> folders; // the index of the task at each depth
    for (size_t i = 0; i < file.tasks.size(); ++i) {
        const TaskView& t = file.tasks[i];
        folders.resize(static_cast<size_t>(t.depth));
        folders[static_cast<size_t>(t.depth) - 1] = i;
        const size_t parent = t.depth > 1 ? folders[static_cast<size_t>(t.depth) - 2] : file.tasks.size();
        if (IsDaysTask(t) && ++seen[{parent, t.label}] == 2)
            twice.insert(t.label);
    }
    return twice;
}

// The day's task of a rule is made once: whichever programs made it (each
// gives it the same id), the day check (a newday, an open, a start) makes
// none that its folder in the list, or in a file it saved, holds already.
// (A merge that keeps one program's move of a task, which gives it new
// ids, beside another's change of it leaves both, the day's task as any
// other: that is no making of the day check's.)
void DaysTasksAreMadeOnce(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || outcome.crashed || !outcome.step ||
        !(outcome.step->kind == "newday" || outcome.step->kind == "open" || outcome.started))
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    const auto made = [&](const std::string& key, const FileView& now) {
        const FileView* before = outcome.before.File(key);
        const std::set<std::string> was = before ? DaysTasksTwice(*before) : std::set<std::string>();
        for (const std::string& label : DaysTasksTwice(now))
            if (!was.count(label))
                return label;
        return std::string();
    };
    for (const FileView& file : outcome.after.files)
        if (const std::string label = made(file.key, file); !label.empty()) {
            s.Break("day-once", actor.Name() + "'s list of " + file.key + " shows the day's task " + label +
                                    " twice in its folder after " + outcome.step->kind);
            return;
        }
    for (const std::string& key : outcome.saved) {
        FileView disk;
        if (!s.ReadDisk(PathOf(actor, outcome, key), disk))
            continue;
        if (const std::string label = made(key, disk); !label.empty()) {
            s.Break("day-once", key + " holds the day's task " + label + " twice in its folder after " +
                                    actor.Name() + "'s " + outcome.step->kind);
            return;
        }
    }
}

// The task the program itself moves out of a folder to make room for the
// day's new one is a finished task the day check made, in a folder with a
// limit of its own, and it goes to the bin: the day check deletes nothing
// outright.
void RoomIsMadeWithFinishedDaysTasks(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor < 0 || outcome.crashed || !outcome.applied || !outcome.kind)
        return;
    const StepClass cls = outcome.kind->cls;
    if (cls != StepClass::Save && cls != StepClass::Load)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    const auto candidate = [](const FileView& file, const TaskView& t) {
        if (t.folder || !t.generated || !t.done)
            return false;
        for (const TaskView& folder : file.tasks)
            if (folder.label == t.parent && folder.folder)
                return folder.limit > 0;
        return false;
    };
    for (const auto& [key, label] : outcome.roomed) {
        const FileView* before = outcome.before.File(key);
        const auto tasks = before->ByLabel();
        const TaskView* task = tasks.at(label);
        if (!candidate(*before, *task)) {
            s.Break("room", outcome.step->kind + " of " + actor.Name() + " moved " + label + " of " + key +
                                " into the bin, which is no finished task of the day check in a folder with a "
                                "limit" + (task->done ? "" : " (unfinished)"));
            return;
        }
    }
    if (!actor.alive)
        return;
    const auto inBin = [](const FileView& bin, const std::string& label) {
        return std::count_if(bin.tasks.begin(), bin.tasks.end(), [&](const TaskView& t) { return t.label == label; });
    };
    for (const FileView& before : outcome.before.files) {
        const FileView* after = outcome.after.File(before.key);
        if (!after)
            continue;
        const auto now = after->ByLabel();
        const auto was = before.ByLabel();
        for (const auto& [label, task] : was) {
            if (now.count(label) || !candidate(before, *task) ||
                inBin(outcome.after.bin, label) > inBin(outcome.before.bin, label))
                continue;
            // Another program's deletion of it, or of a folder above it,
            // that the step's merge brought in.
            bool theirs = false;
            for (auto at = was.find(label); at != was.end(); at = was.find(at->second->parent))
                theirs = theirs || Contested(s, actor, before.key, at->first, "here");
            if (theirs)
                continue;
            s.Break("room", outcome.step->kind + " of " + actor.Name() + " took the finished day's task " + label +
                                " out of " + before.key + ", and the bin does not hold it");
            return;
        }
    }
}

// A task the day check moved to the bin is no step of the user's: no undo
// or redo brings it back into its file, nor takes it out of the bin.
void RoomedTasksStayInTheBin(Sequence& s, const StepOutcome& outcome)
{
    if (!outcome.kind || outcome.kind->cls != StepClass::History || !outcome.applied || outcome.crashed)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    const auto holds = [](const FileView* file, const std::string& label) {
        return file && std::any_of(file->tasks.begin(), file->tasks.end(),
                                   [&](const TaskView& t) { return t.label == label; });
    };
    for (const auto& [key, label] : actor.roomed) {
        const bool back = holds(outcome.after.File(key), label) && !holds(outcome.before.File(key), label);
        const bool gone = holds(&outcome.before.bin, label) && !holds(&outcome.after.bin, label);
        if (back || gone) {
            s.Break("room-undo", outcome.step->kind + " of " + actor.Name() + (back ? " brought " : " took ") + label +
                                     ", which the day check moved from " + key + " into the bin, " +
                                     (back ? "back into " + key : "out of the bin"));
            return;
        }
    }
}

// A file that reads as unchanged after an undo or redo holds on disk what
// the list shows: a change no step of the history holds (the day check's
// tasks and the room made for them, not saved yet) is not taken for saved
// when the history steps back to the saved state.
void UnchangedFilesAreTheDisk(Sequence& s, const StepOutcome& outcome)
{
    if (!outcome.kind || outcome.kind->cls != StepClass::History || !outcome.applied || outcome.crashed)
        return;
    Actor& actor = s.ActorAt(outcome.actor);
    if (!actor.alive)
        return;
    for (const FileView& shown : outcome.after.files) {
        if (shown.modified || shown.path.empty() || !outcome.before.File(shown.key) ||
            SavedByOthers(s, actor, shown.key))
            continue;
        FileView disk;
        if (!s.ReadDisk(shown.path, disk))
            continue;
        const std::string diff = FirstDifference(shown.Text(), disk.Text());
        if (!diff.empty()) {
            s.Break("unmodified", actor.Name() + "'s " + outcome.step->kind + " left " + shown.key +
                                      " reading as unchanged, and the file does not hold what the list shows: " +
                                      diff);
            return;
        }
    }
}

// A rule checked inside another's function.
// ---- the programs' own faults -----------------------------------------------------------------

void ProgramsDieOfNoFault(Sequence& s, const StepOutcome& outcome)
{
    if (outcome.actor >= 0 && outcome.fault_signal != 0)
        s.Break("crash", s.ActorAt(outcome.actor).Name() + " died of signal " + std::to_string(outcome.fault_signal) +
                             " (" + strsignal(outcome.fault_signal) + ") in the step");
}

void NothingMore(Sequence&, const StepOutcome&) {}

} // namespace

const std::vector<Rule>& Rules()
{
    static const std::vector<Rule> rules = {
        {"a", "a change the user made and did not undo or decline is in the file after the user's save", "",
         SavedChangesAreInTheFile},
        {"a-folder", "a change the user made below a folder another program changed since is in the file after "
                     "the user's save",
         "", NothingMore},
        {"a-own-copy", "a change the user made in a synchronised file that no other program saved meanwhile is in "
                       "the file after the user's save",
         "", NothingMore},
        {"a-order", "the order of children the user made is in the file after the user's save, unless another "
                    "program saved the file meanwhile; in a synchronised file whose server copy was the program's "
                    "own last upload, in the file and the server copy whoever saved their own copy",
         "", NothingMore},
        {"a-merge", "a working-copy edit another program wrote back and saved reaches the list of a program whose "
                    "save merges it in, unless that program's user changed the task",
         "", StoredWriteBacksReachTheOthers},
        {"b", "an undo or redo takes back nothing another program's save brought in", "",
         UndoTakesBackNoMerge},
        {"undo-visible", "every step the history records changes something the list shows", "",
         RecordedStepsShowChange},
        {"c", "a task restricted to others changes by no step of the user", "", RestrictedTasksStay},
        {"c-history", "a task restricted to others changes by no undo or redo", "", NothingMore},
        {"d-reach", "an unstored working-copy edit is offered on its own task (in a file or the bin), or waits in the "
                    "program's folders while no open file holds its task, or is named as one no task can take",
         "", EditsStayReachable},
        {"d-reach-cancel", "いいえ to the working copies' question keeps the edits when the close is then cancelled",
         "", NothingMore},
        {"d-reach-merge", "an unstored working-copy edit stays offered when another program moves or changes its "
                          "task",
         "", NothingMore},
        {"d-keep", "an unstored working-copy edit survives the program's end, a kill and a reboot", "",
         EditsAreKept},
        {"d-reboot", "an unstored working-copy edit kept for the next start survives a logout and a reboot", "",
         NothingMore},
        {"d-file", "a stored write-back is in the file that holds its task", "", StoredEditsStayWithTheirTask},
        {"d-phantom", "a copy offered as an unstored edit is an edit its user made", "",
         OfferedEditsAreEdits},
        {"d-over", "a write-back stores only an edit its user made", "", WriteBacksWriteOwnEdits},
        {"e", "after a save the server holds every attachment its copy names", "",
         ServerHoldsNamedAttachments},
        {"f", "after a save or an open the list shows what the file holds", "", ListShowsTheFile},
        {"f-server", "after a save of a synchronised file the server copy is the file", "", NothingMore},
        {"g", "nothing outside the programs' folders and stores is read or written", "", NothingOutsideIsTouched},
        {"h", "after the end the one-time and working copies' folders hold only edits a question can reach", "",
         OneTimeFolderHoldsOnlyEdits},
        {"h-orphan", "an edit kept at the end whose task no file holds is named at the next start", "",
         OrphanedEditsAreNamedAtTheStart},
        {"unmodified", "after an undo or redo a file that reads as unchanged holds what the list shows", "",
         UnchangedFilesAreTheDisk},
        {"day-once", "the day check makes no day's task of a rule that its folder holds already", "",
         DaysTasksAreMadeOnce},
        {"room", "the day check makes room only by moving finished tasks it made, in a folder with a limit of its "
                 "own, into the bin",
         "", RoomIsMadeWithFinishedDaysTasks},
        {"room-undo", "no undo or redo brings a task the day check moved to the bin back into its file, nor takes it "
                      "out of the bin",
         "", RoomedTasksStayInTheBin},
        {"crash", "no program dies of a fault of its own (an abort, a bad memory access) in a step", "",
         ProgramsDieOfNoFault},
    };
    return rules;
}

std::set<std::string> DefaultRulesOff()
{
    std::set<std::string> off;
    for (const Rule& rule : Rules())
        if (rule.waits_for[0] != 0)
            off.insert(rule.id);
    return off;
}

std::set<std::string> RulesOffFromEnvironment()
{
    const char* text = std::getenv("VORN_SIM_RULES_OFF");
    if (!text)
        return DefaultRulesOff();
    std::set<std::string> off;
    std::istringstream in(text);
    for (std::string id; std::getline(in, id, ',');)
        if (!id.empty() && id != "none")
            off.insert(id);
    return off;
}

} // namespace simulation
