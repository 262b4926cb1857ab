// Reads an XML Spreadsheet 2003 workbook (as the spreadsheet export writes
// it) into grids of cells, placing each cell by ss:Index, the cell before it
// and its merges, as a spreadsheet program places them.
#pragma once

#include <pugixml.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct SheetCell {
    std::string text;  // the Data element's text (UTF-8)
    std::string type;  // ss:Type of the Data element; empty without one
    std::string style; // ss:StyleID
    int merge_down = 0;
    int merge_across = 0;
};

struct SheetGrid {
    std::string name;
    std::map<std::pair<int, int>, SheetCell> cells; // (row, column), from 1
    std::map<int, std::string> row_heights;          // ss:Height of the rows that carry one
    int row_count = 0;
    int span_first = 0; // the sized columns: ss:Index and ss:Span of the Column element
    int span = -1;

    const SheetCell* At(int row, int column) const
    {
        auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
    std::string Text(int row, int column) const
    {
        const SheetCell* cell = At(row, column);
        return cell ? cell->text : std::string();
    }
    std::string Style(int row, int column) const
    {
        const SheetCell* cell = At(row, column);
        return cell ? cell->style : std::string();
    }
    // The columns of a row that hold a cell, in order.
    std::vector<int> Columns(int row) const
    {
        std::vector<int> out;
        for (const auto& [key, cell] : cells)
            if (key.first == row)
                out.push_back(key.second);
        return out;
    }
};

// Parses the UTF-16LE workbook bytes. False, with pugixml's description, when
// the XML is not well-formed.
inline bool ReadSpreadsheetMl(const std::string& bytes, std::vector<SheetGrid>& sheets, std::string& error)
{
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                                                    pugi::encoding_utf16_le);
    if (!result) {
        error = result.description();
        return false;
    }
    sheets.clear();
    for (pugi::xml_node ws : doc.child("Workbook").children("Worksheet")) {
        SheetGrid grid;
        grid.name = ws.attribute("ss:Name").value();
        pugi::xml_node table = ws.child("Table");
        if (pugi::xml_node column = table.child("Column")) {
            grid.span_first = column.attribute("ss:Index").as_int();
            grid.span = column.attribute("ss:Span").as_int();
        }
        int row = 0;
        for (pugi::xml_node r : table.children("Row")) {
            row = r.attribute("ss:Index") ? r.attribute("ss:Index").as_int() : row + 1;
            if (r.attribute("ss:Height"))
                grid.row_heights[row] = r.attribute("ss:Height").value();
            int column = 0;
            for (pugi::xml_node c : r.children("Cell")) {
                column = c.attribute("ss:Index") ? c.attribute("ss:Index").as_int() : column + 1;
                SheetCell cell;
                cell.style = c.attribute("ss:StyleID").value();
                cell.merge_down = c.attribute("ss:MergeDown").as_int();
                cell.merge_across = c.attribute("ss:MergeAcross").as_int();
                if (pugi::xml_node data = c.child("Data")) {
                    cell.type = data.attribute("ss:Type").value();
                    cell.text = data.text().get();
                }
                grid.cells[{row, column}] = cell;
                column += cell.merge_across;
            }
        }
        grid.row_count = row;
        sheets.push_back(std::move(grid));
    }
    return true;
}

} // namespace testsupport
