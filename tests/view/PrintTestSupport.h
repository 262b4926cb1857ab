// Test helpers of printing: a print host that answers the print dialog, the
// preview and the page-setup dialog without a modal loop, the readers of
// printed PDF files through poppler-utils (pdfinfo, pdftotext, pdftoppm), and
// the fixture PrintViewTest: a document on 2024-05-10 with the distribution's
// settings after the defaults pass and their colours, a view over it, and
// tasks to print that the fake document host answers as the shown rows.
#pragma once

#include "document/VornDoc.h"
#include "foundation/settings/ConfigDefaults.h"
#include "tests/document/DocumentTestSupport.h"
#include "view/ChartMetrics.h"
#include "view/PrintHost.h"
#include "view/SharedChartObjects.h"
#include "view/SharedFonts.h"
#include "view/VornView.h"

#include <QApplication>

#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records the calls; the print dialog sends the job to `pdf_path` as PDF;
// the preview opens a real preview dialog (shown, not run) and keeps its
// page count.
class FakePrintHost : public PrintHost {
public:
    bool RunPrintDialog(QPrinter& printer, int minPage, int maxPage, QWidget*) override
    {
        dialog_ranges.push_back({minPage, maxPage});
        if (!print)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf_path));
        printer.setFromTo(from_page, to_page);
        return true;
    }
    void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint, QWidget* parent) override
    {
        ++previews;
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(target); });
        dialog.show();
        if (auto* widget = dialog.findChild<QPrintPreviewWidget*>()) {
            widget->updatePreview();
            preview_pages = widget->pageCount();
        }
        preview_was_visible = dialog.isVisible();
        dialog.close();
    }
    bool RunPageSetup(QPrinter&, PageSetupValues& values, QWidget*) override
    {
        setup_shown.push_back(values);
        if (!setup_ok)
            return false;
        values = setup_answer;
        return true;
    }

    bool print = true;
    std::string pdf_path;
    int from_page = 0;
    int to_page = 0;
    std::vector<std::pair<int, int>> dialog_ranges;
    int previews = 0;
    int preview_pages = -1;
    bool preview_was_visible = false;
    std::vector<PageSetupValues> setup_shown;
    bool setup_ok = true;
    PageSetupValues setup_answer;
};

// Installs a print host for a scope.
class ScopedPrintHost {
public:
    explicit ScopedPrintHost(PrintHost& host) { SetPrintHost(&host); }
    ~ScopedPrintHost() { SetPrintHost(nullptr); }
    ScopedPrintHost(const ScopedPrintHost&) = delete;
    ScopedPrintHost& operator=(const ScopedPrintHost&) = delete;
};

// The standard output of a command line ("" when it cannot run).
inline std::string RunForOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The page count pdfinfo reports; -1 when it cannot tell.
inline int PdfPageCount(const std::string& pdf)
{
    const std::string info = RunForOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    if (at == std::string::npos)
        return -1;
    return std::atoi(info.c_str() + at + 6);
}

// The text of one page (from 1), laid out as on the page, in NFKC: the CJK
// fonts share glyphs between ideographs and the Kangxi radicals, and the
// extraction may name the radical ("⽉" for "月").
inline std::string PdfPageText(const std::string& pdf, int page)
{
    const std::string p = std::to_string(page);
    const std::string raw = RunForOutput("pdftotext -layout -f " + p + " -l " + p + " '" + pdf + "' - 2>/dev/null");
    return QString::fromStdString(raw).normalized(QString::NormalizationForm_KC).toStdString();
}

// One page rendered at `dpi` to PNG and read back (null when it failed).
inline QImage PdfPageImage(const std::string& pdf, int page, int dpi, const std::string& folder)
{
    const std::string p = std::to_string(page);
    const std::string base = folder + "/page" + p;
    RunForOutput("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + p + " -l " + p + " '" + pdf +
                 "' '" + base + "' 2>/dev/null");
    return QImage(QString::fromStdString(base + ".png"));
}

class PrintViewTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        fonts::InstallFontSubstitutions();
        const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        LoadDefaultConfig(app_.GetProfile(), WidePath(std::string(source) + "/resources/distribution/"));
        // The print options of a fresh installation ("Row" 40, "Column" 62,
        // the column widths 300 and 60).
        ApplyConfigDefaults(app_.GetProfile());
        ReloadChartColors(app_.GetProfile());
        app_.PrinterLoadOptions();
        file_ = AddFile(L"file");
        doc_->current_file = file_;
        folder_ = AddTask(file_, L"folder", true);
        doc_->ResetTaskCache();
    }
    void TearDown() override
    {
        view_.reset();
        GetChartMetrics().printing = false;
        VornDocTest::TearDown();
    }

    // A task under the parent planned from begin to end (unset when null).
    CTask* AddPlanned(CTask* parent, const std::wstring& name, DateValue begin, DateValue end)
    {
        CTask* task = AddTask(parent, name);
        task->begin = begin;
        task->end = end;
        return task;
    }

    CVornView& MakeView()
    {
        doc_->ResetTaskCache();
        view_ = std::make_unique<CVornView>(doc_.get(), nullptr, 1);
        view_->resize(1000, 400);
        view_->show();
        QApplication::processEvents();
        view_->OnInitialUpdate();
        view_->UpdateList();
        return *view_;
    }

    // Selects the folder and lets the host answer the rows below it.
    void SelectAndShow(CTask* parent)
    {
        doc_->selection = {parent};
        host_.shown_tasks.clear();
        for (const TaskPtr& child : parent->children)
            AddShown(child.get());
    }

    void SetOption(const wchar_t* key, const wchar_t* value) { app_.GetProfile().SetString(L"Print.Current", key, value); }

    static DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    std::unique_ptr<CVornView> view_;
    FakePrintHost print_host_;
    ScopedPrintHost scoped_print_host_{print_host_};

private:
    void AddShown(CTask* task)
    {
        host_.shown_tasks.push_back(task);
        for (const TaskPtr& child : task->children)
            AddShown(child.get());
    }
};
