// What the simulation's driver and its actor programs share: a step as data
// (its kind, its actor and its parameters, with a text form that replays
// without the generator), the view of one program's document or of one task
// file read afresh (one line per task, the same writer on both sides), and
// the line protocol between them.
//
// Tasks are known by their label, the part of the name before "~": the
// simulation names every task it makes after a counter ("T12", "F3") and a
// rename only changes what follows the "~", so that a label names the same
// task across moves (which renew its ids), restarts and programs. A file
// saved as another and the one it was saved from, opened again, hold the
// same labels: the model knows a working copy's edit by its file and label.
#pragma once

#include "foundation/crypto/Sha1.h"
#include "foundation/text/Unicode.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

class CTask;
class CVornDoc;

namespace simulation {

// ---- steps ---------------------------------------------------------------------------

// One step of a sequence: the kind names its entry in the table of step kinds
// (SimulationSteps.cpp); the actor is 0, 1 or 2 ("A", "B", "C"); the
// parameters are labels, file keys, answers and numbers as text.
struct Step {
    std::string kind;
    int actor = 0;
    std::vector<std::string> args;

    // "B rename T3 x7"
    std::string Text() const
    {
        std::string text(1, static_cast<char>('A' + actor));
        text += " " + kind;
        for (const std::string& arg : args)
            text += " " + Escape(arg);
        return text;
    }
    // The step of a text Text() wrote; false for a text of no step.
    static bool Parse(const std::string& text, Step& step)
    {
        std::istringstream in(text);
        std::string who;
        if (!(in >> who >> step.kind) || who.size() != 1 || who[0] < 'A' || who[0] > 'C')
            return false;
        step.actor = who[0] - 'A';
        step.args.clear();
        for (std::string arg; in >> arg;)
            step.args.push_back(Unescape(arg));
        return true;
    }
    // A parameter in the text: "%" and blanks as "%25", "%20".
    static std::string Escape(const std::string& arg)
    {
        std::string out;
        for (char c : arg)
            out += c == '%' ? std::string("%25") : c == ' ' ? std::string("%20") : std::string(1, c);
        return out.empty() ? "%" : out;
    }
    static std::string Unescape(const std::string& arg)
    {
        if (arg == "%")
            return "";
        std::string out;
        for (size_t i = 0; i < arg.size(); ++i) {
            if (arg.compare(i, 3, "%20") == 0) {
                out += ' ';
                i += 2;
            } else if (arg.compare(i, 3, "%25") == 0) {
                out += '%';
                i += 2;
            } else {
                out += arg[i];
            }
        }
        return out;
    }
    const std::string& Arg(size_t i) const
    {
        static const std::string none;
        return i < args.size() ? args[i] : none;
    }
    int Number(size_t i) const { return std::atoi(Arg(i).c_str()); }
};

inline char ActorLetter(int actor) { return static_cast<char>('A' + actor); }

// ---- digests and names -------------------------------------------------------------------

// The first 12 hex digits of the SHA-1 of the bytes: short enough for a
// line, long enough to tell the simulation's contents apart.
inline std::string ShortDigest(const uint8_t* digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}
inline std::string DigestOfBytes(const std::string& bytes)
{
    Sha1Hash sha(bytes.data(), bytes.size());
    return ShortDigest(sha.Digest());
}

// The label of a task name: up to the first "~".
inline std::string LabelOf(const std::wstring& name)
{
    const std::string text = Utf8FromWide(name);
    return text.substr(0, text.find('~'));
}

// Line protocol texts carry no tab or line end.
inline std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t' || c == '\r')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// ---- views ---------------------------------------------------------------------------------

// One task of a file, in tree order.
struct TaskView {
    int depth = 0;        // 1 for a child of the file node
    std::string label;
    std::string name;
    std::string parent;   // the parent's label; "" below the file node
    bool folder = false;
    int priority = 0;
    std::string owners;   // "names/mode", "-" without
    std::string atts;     // "name=digest,..." sorted, "-" without
    std::string version;  // its version: moment and counter ("mt/ms")
    bool done = false;    // it has an actual end or a stop date: it is finished
    int limit = 0;        // a folder's own limit of tasks, over which the day's
                          // check moves its oldest finished generated task to the bin
    bool generated = false; // made by the day check from a folder's rule (copies keep it)
    // Its id's text, for the driver's files read afresh (not sent over the
    // line): a move gives a task new ids, wherever it lands.
    std::string id;
    // Program side only (not in a file read afresh): the task is restricted
    // to others for this program's user; per attachment, what its working
    // copy holds ("name:edit=digest", "name:same"), and whether 編集ファイル更新
    // would write anything back (the check-only write-back).
    bool restricted = false;
    std::string copies = "-";
    bool check_write_back = false;

    // The fields a rule compares, by name.
    std::map<std::string, std::string> Fields() const
    {
        return {{"name", name}, {"prio", std::to_string(priority)}, {"owners", owners},
                {"atts", atts}, {"parent", parent}, {"done", done ? "1" : "0"}, {"limit", std::to_string(limit)}};
    }
};

// One open file, the recycle bin, or a file read afresh.
struct FileView {
    std::string key;  // the file's key ("P", "O", "Q", "A:S1", ...; "bin")
    std::string path;
    bool modified = false;
    bool synced = false;
    std::string saved_moment; // the record's save moment (changes with each save)
    std::vector<TaskView> tasks;

    // The tasks by label; labels met twice are left out (and listed).
    std::map<std::string, const TaskView*> ByLabel(std::set<std::string>* doubled = nullptr) const
    {
        std::map<std::string, const TaskView*> out;
        std::set<std::string> twice;
        for (const TaskView& t : tasks) {
            if (!out.emplace(t.label, &t).second)
                twice.insert(t.label);
        }
        for (const std::string& label : twice)
            out.erase(label);
        if (doubled)
            *doubled = twice;
        return out;
    }
    // The labels of a folder's children in order ("" for the file node).
    std::string Order(const std::string& folder) const
    {
        std::string order;
        for (const TaskView& t : tasks)
            if (t.parent == folder)
                order += t.label + ",";
        return order;
    }
    // The index of the task among its parent's children (-1: none).
    int Place(const std::string& label) const
    {
        std::string parent;
        bool found = false;
        for (const TaskView& t : tasks)
            if (t.label == label) {
                parent = t.parent;
                found = true;
            }
        if (!found)
            return -1;
        int index = 0;
        for (const TaskView& t : tasks) {
            if (t.parent != parent)
                continue;
            if (t.label == label)
                return index;
            ++index;
        }
        return -1;
    }
    // The file's tasks as text lines (the compared fields only).
    std::string Text() const
    {
        std::string text;
        for (const TaskView& t : tasks)
            text += std::string(static_cast<size_t>(t.depth) * 2, ' ') + t.name + " p" + std::to_string(t.priority) +
                    " " + t.owners + " " + t.atts + (t.done ? " done" : "") +
                    (t.limit ? " limit" + std::to_string(t.limit) : "") + "\n";
        return text;
    }
};

// What one program shows.
struct ActorView {
    std::vector<FileView> files; // open files in the list's order
    FileView bin;
    size_t undo = 0;
    size_t redo = 0;

    const FileView* File(const std::string& key) const
    {
        for (const FileView& f : files)
            if (f.key == key)
                return &f;
        return nullptr;
    }
};

// ---- the text form of views ------------------------------------------------------------------

inline std::string Dash(const std::string& text) { return text.empty() ? "-" : text; }
inline std::string Undash(const std::string& text) { return text == "-" ? "" : text; }

inline void WriteFileView(std::ostream& out, char tag, const FileView& file)
{
    out << tag << '\t' << file.key << '\t' << (file.modified ? 1 : 0) << '\t' << (file.synced ? 1 : 0) << '\t'
        << Dash(file.saved_moment) << '\t' << Dash(file.path) << '\n';
    for (const TaskView& t : file.tasks)
        out << "T\t" << t.depth << '\t' << t.label << '\t' << (t.folder ? 1 : 0) << '\t' << t.priority << '\t'
            << t.owners << '\t' << t.atts << '\t' << (t.restricted ? 1 : 0) << '\t' << t.copies << '\t'
            << (t.check_write_back ? 1 : 0) << '\t' << t.version << '\t' << (t.done ? 1 : 0) << '\t' << t.limit
            << '\t' << (t.generated ? 1 : 0) << '\t' << OneLine(t.name) << '\n';
}

inline std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : line) {
        if (c == '\t') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Reads the lines of WriteFileView (and "U" lines) into the view; lines of
// other tags are left for the caller (returned).
inline std::vector<std::string> ReadActorView(const std::vector<std::string>& lines, ActorView& view)
{
    std::vector<std::string> rest;
    FileView* current = nullptr;
    std::vector<std::string> parents;
    for (const std::string& line : lines) {
        const std::vector<std::string> p = SplitTabs(line);
        if ((p[0] == "F" || p[0] == "R") && p.size() >= 6) {
            FileView file;
            file.key = p[1];
            file.modified = p[2] == "1";
            file.synced = p[3] == "1";
            file.saved_moment = Undash(p[4]);
            file.path = Undash(p[5]);
            if (p[0] == "R") {
                view.bin = file;
                current = &view.bin;
            } else {
                view.files.push_back(file);
                current = &view.files.back();
            }
            parents.clear();
        } else if (p[0] == "T" && p.size() >= 15 && current) {
            TaskView t;
            t.depth = std::atoi(p[1].c_str());
            t.label = p[2];
            t.folder = p[3] == "1";
            t.priority = std::atoi(p[4].c_str());
            t.owners = p[5];
            t.atts = p[6];
            t.restricted = p[7] == "1";
            t.copies = p[8];
            t.check_write_back = p[9] == "1";
            t.version = p[10];
            t.done = p[11] == "1";
            t.limit = std::atoi(p[12].c_str());
            t.generated = p[13] == "1";
            t.name = p[14];
            parents.resize(static_cast<size_t>(t.depth));
            t.parent = t.depth > 1 ? parents[static_cast<size_t>(t.depth) - 2] : "";
            parents[static_cast<size_t>(t.depth) - 1] = t.label;
            current->tasks.push_back(t);
        } else if (p[0] == "U" && p.size() >= 3) {
            view.undo = std::strtoul(p[1].c_str(), nullptr, 10);
            view.redo = std::strtoul(p[2].c_str(), nullptr, 10);
        } else {
            rest.push_back(line);
        }
    }
    return rest;
}

// Whether a field of Differences is one of the task's values (not where it
// stands among its siblings, its version or its children's order): a
// merge that only moved a task's place brought nothing into it.
inline bool IsValueField(const std::string& field)
{
    return field != "place" && field != "version" && field != "order";
}

// The fields of every task of the file that differ between the two views:
// (label, field) to the new value ("here" for a label that came or went,
// "order" for a folder's children, "/" the file node's).
inline std::map<std::pair<std::string, std::string>, std::string> Differences(const FileView* before, const FileView* after)
{
    std::map<std::pair<std::string, std::string>, std::string> out;
    static const FileView none;
    const FileView& b = before ? *before : none;
    const FileView& a = after ? *after : none;
    const auto bl = b.ByLabel();
    const auto al = a.ByLabel();
    for (const auto& [label, task] : al) {
        const auto old = bl.find(label);
        if (old == bl.end()) {
            out[{label, "here"}] = "1";
            for (const auto& [field, value] : task->Fields())
                out[{label, field}] = value;
            continue;
        }
        const auto was = old->second->Fields();
        for (const auto& [field, value] : task->Fields())
            if (was.at(field) != value)
                out[{label, field}] = value;
        // A new version of the task, whatever changed or not.
        if (task->version != old->second->version)
            out[{label, "version"}] = task->version;
        // Its place among its siblings (a move within its folder changes
        // the task too).
        if (task->parent == old->second->parent && a.Place(label) != b.Place(label))
            out[{label, "place"}] = std::to_string(a.Place(label));
        if (task->folder && a.Order(label) != b.Order(label))
            out[{label, "order"}] = a.Order(label);
    }
    for (const auto& [label, task] : bl)
        if (!al.count(label))
            out[{label, "here"}] = "0";
    if (a.Order("") != b.Order(""))
        out[{"/", "order"}] = a.Order("");
    return out;
}

// The view of the file node's tree (a task of an open file or one read
// afresh): every task below it in tree order. With a document, the
// program's own facts too (restriction for its user, working copies).
FileView ViewOfTree(const CTask* fileNode, CVornDoc* doc);

} // namespace simulation
