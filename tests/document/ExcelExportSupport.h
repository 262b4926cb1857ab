// The document of the spreadsheet export tests: a plan with nested folders,
// exported and read back as grids of cells.
#pragma once

#include "tests/document/DocumentTestSupport.h"
#include "tests/document/SpreadsheetSupport.h"

#include "foundation/text/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The fixture plan (today is 2024-05-10, a Friday):
//   plan
//     設計 (folder)
//       要件     plan 05-01..05-08, actual 05-02..05-07, urgent, progress 50 of 0..100
//       詳細 (folder)
//         画面   plan 05-13..05-24, priority A
//     リリース   plan and stop 06-03, priority D, a comment of two lines
// Every row shown; the first selected task is 要件.
class VornDocExcelTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"plan");
        design_ = AddTask(file_, L"設計", true);
        requirements_ = AddTask(design_, L"要件");
        requirements_->begin = Ymd(2024, 5, 1);
        requirements_->end = Ymd(2024, 5, 8);
        requirements_->begin_act = Ymd(2024, 5, 2);
        requirements_->end_act = Ymd(2024, 5, 7);
        requirements_->priority = 2;
        requirements_->p = true;
        requirements_->deg = 50.0;
        detail_ = AddTask(design_, L"詳細", true);
        screens_ = AddTask(detail_, L"画面");
        screens_->begin = Ymd(2024, 5, 13);
        screens_->end = Ymd(2024, 5, 24);
        screens_->priority = 1;
        release_ = AddTask(file_, L"リリース");
        release_->begin = Ymd(2024, 6, 3);
        release_->end = Ymd(2024, 6, 3);
        release_->stop = Ymd(2024, 6, 3);
        release_->priority = -2;
        release_->comment = L"line 1\nline 2";
        host_.shown_tasks = {design_, requirements_, detail_, screens_, release_};
        doc_->SelectTask(requirements_);
    }

    static DateValue Ymd(int y, int m, int d) { return DateValue::FromDate(y, m, d); }
    // After a test changed dates directly: the calendars forget the cached
    // plan ranges (a commit does this in the program).
    void DatesChanged() { doc_->ResetTaskCache(); }
    CProfile& Settings() { return app_.GetProfile(); }

    // Exports to a fresh file; the bytes written, empty when the export
    // returned false (`exported` tells).
    std::string Export(bool* exported = nullptr)
    {
        const std::string path = out_.file("export.xls");
        ::unlink(path.c_str());
        const bool ok = doc_->ExportExcel(WidePath(path));
        if (exported)
            *exported = ok;
        return ok ? testsupport::ReadFile(path) : std::string();
    }
    // Exports and reads the workbook back; fails the test when either fails.
    std::vector<testsupport::SheetGrid> ExportSheets()
    {
        bool exported = false;
        const std::string bytes = Export(&exported);
        std::vector<testsupport::SheetGrid> sheets;
        EXPECT_TRUE(exported);
        std::string error;
        EXPECT_TRUE(testsupport::ReadSpreadsheetMl(bytes, sheets, error)) << error;
        return sheets;
    }

    testsupport::TempDir out_;
    CTask* file_ = nullptr;
    CTask* design_ = nullptr;
    CTask* requirements_ = nullptr;
    CTask* detail_ = nullptr;
    CTask* screens_ = nullptr;
    CTask* release_ = nullptr;
};
