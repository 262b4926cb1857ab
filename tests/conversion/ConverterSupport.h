// Running a spreadsheet program as a converter with a time-out, and reading
// the Office Open XML workbook (.xlsx) it writes: sheet names, cell values,
// the solid fill of each cell's style and the merged ranges.
#pragma once

#include <pugixml.hpp>
#include <unzip.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

// The program's path when an executable of that name lies on PATH; empty
// otherwise.
inline std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Runs the command under coreutils' timeout (TERM after `seconds`, KILL ten
// seconds later), its output into `logPath`. The exit status (124 for a
// time-out), or -1 when it could not be started.
inline int RunWithTimeout(const std::vector<std::string>& command, int seconds, const std::string& logPath)
{
    std::vector<std::string> args = {"timeout", "-k", "10", std::to_string(seconds)};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct XlsxCell {
    std::string value; // shared or inline text, or the number as written
    bool is_text = false;
    std::string fill; // the solid fill's colour "RRGGBB" of the cell's style; empty without
};

struct XlsxSheet {
    std::string name;
    std::map<std::pair<int, int>, XlsxCell> cells; // (row, column), from 1
    std::set<std::string> merges;                    // "A5:A6"

    const XlsxCell* At(int row, int column) const
    {
        auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
};

// "S12" to (12, 19).
inline std::pair<int, int> ParseCellRef(const std::string& ref)
{
    int column = 0;
    size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        column = column * 26 + (ref[i] - 'A' + 1);
    return {std::atoi(ref.c_str() + i), column};
}

// Column 19 to "S".
inline std::string ColumnName(int column)
{
    std::string out;
    for (; column > 0; column = (column - 1) / 26)
        out.insert(out.begin(), static_cast<char>('A' + (column - 1) % 26));
    return out;
}

inline bool ReadZipEntry(unzFile zip, const std::string& name, std::string& out)
{
    if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    out.clear();
    char chunk[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    unzCloseCurrentFile(zip);
    return n == 0;
}

// All text of the t elements below the node (rich text runs included).
inline std::string CollectText(pugi::xml_node node)
{
    std::string out;
    for (pugi::xpath_node t : node.select_nodes(".//*[local-name()='t']"))
        out += t.node().text().get();
    return out;
}

// Reads the workbook's sheets in order. False, with a reason, when the file
// or one of its parts cannot be read.
inline bool ReadXlsx(const std::string& path, std::vector<XlsxSheet>& sheets, std::string& error)
{
    unzFile zip = unzOpen(path.c_str());
    if (!zip) {
        error = "cannot open " + path;
        return false;
    }
    auto part = [&](const std::string& name, pugi::xml_document& doc) {
        std::string bytes;
        if (!ReadZipEntry(zip, name, bytes)) {
            error = "no part " + name;
            return false;
        }
        if (!doc.load_buffer(bytes.data(), bytes.size())) {
            error = "unreadable part " + name;
            return false;
        }
        return true;
    };
    bool ok = true;
    pugi::xml_document workbook, rels, shared, styles;
    ok = part("xl/workbook.xml", workbook) && part("xl/_rels/workbook.xml.rels", rels) &&
         part("xl/styles.xml", styles);
    std::vector<std::string> strings;
    if (ok && part("xl/sharedStrings.xml", shared))
        for (pugi::xml_node si : shared.document_element().children("si"))
            strings.push_back(CollectText(si));
    error.clear();

    // Style index to fill colour.
    std::vector<std::string> fills;
    std::vector<std::string> xfFills;
    if (ok) {
        for (pugi::xml_node fill : styles.document_element().child("fills").children("fill")) {
            pugi::xml_node pattern = fill.child("patternFill");
            std::string rgb = pattern.child("fgColor").attribute("rgb").value();
            if (std::string(pattern.attribute("patternType").value()) != "solid")
                rgb.clear();
            fills.push_back(rgb.size() == 8 ? rgb.substr(2) : rgb);
        }
        for (pugi::xml_node xf : styles.document_element().child("cellXfs").children("xf")) {
            size_t id = xf.attribute("fillId").as_uint();
            xfFills.push_back(id < fills.size() ? fills[id] : std::string());
        }
    }

    std::map<std::string, std::string> targets;
    for (pugi::xml_node rel : rels.document_element().children("Relationship"))
        targets[rel.attribute("Id").value()] = rel.attribute("Target").value();
    sheets.clear();
    for (pugi::xml_node s : workbook.document_element().child("sheets").children("sheet")) {
        if (!ok)
            break;
        XlsxSheet sheet;
        sheet.name = s.attribute("name").value();
        std::string target = targets[s.attribute("r:id").value()];
        if (target.rfind("/", 0) == 0)
            target = target.substr(1);
        else
            target = "xl/" + target;
        pugi::xml_document doc;
        if (!part(target, doc)) {
            ok = false;
            break;
        }
        for (pugi::xml_node row : doc.document_element().child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c")) {
                XlsxCell cell;
                const std::string type = c.attribute("t").value();
                if (type == "s") {
                    size_t index = c.child("v").text().as_uint();
                    cell.value = index < strings.size() ? strings[index] : std::string();
                    cell.is_text = true;
                } else if (type == "inlineStr") {
                    cell.value = CollectText(c.child("is"));
                    cell.is_text = true;
                } else {
                    cell.value = c.child("v").text().get();
                    cell.is_text = type == "str";
                }
                size_t style = c.attribute("s").as_uint();
                cell.fill = style < xfFills.size() ? xfFills[style] : std::string();
                sheet.cells[ParseCellRef(c.attribute("r").value())] = cell;
            }
        for (pugi::xml_node m : doc.document_element().child("mergeCells").children("mergeCell"))
            sheet.merges.insert(m.attribute("ref").value());
        sheets.push_back(std::move(sheet));
    }
    unzClose(zip);
    return ok;
}

} // namespace testsupport
