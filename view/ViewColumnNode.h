// The name column: the tree lines with the folders' expanders, the task's
// icon (with the attachment clip and the file's on-line mark), and the name
// in the colour of its priority, a closed folder followed by the number of
// its active tasks.
#pragma once

#include "view/ViewColumn.h"

class CViewColumnNode : public CViewColumn {
public:
    std::wstring GetKey() const override { return L"Node"; }
    std::wstring GetCaption() const override { return L"名称"; }
    ViewColumnKind Kind() const override { return ViewColumnKind::Node; }
    // [Chart] "ShowActiveTaskCount" (the current value when absent) and
    // whether the program is on-line ([System] "InternetAccess" and the
    // connection state).
    void LoadSettings(const CProfile& store) override;
    bool DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context) override;

    void SetOnline(bool online) { online_ = online; }
    bool IsOnline() const { return online_; }
    bool ShowsActiveTaskCount() const { return show_active_count_; }

    // Tasks below the folder, at any depth, that are not folders, have no
    // stop date and lack an actual begin or end.
    static int CountActiveTasks(const CTask* folder);
    // The icon number of a task (see the icon rules of the name cell);
    // `fileNode` and `synchronised` describe a top-level node, `state` is
    // the task's state with its waiting codes.
    static int ChooseIcon(const CTask& task, bool fileNode, bool synchronised, bool online, int state);
    // The name with " (n)" for a closed folder with active tasks when
    // counting is on (never in the recycle bin).
    std::wstring NameText(const CTask& task, bool inRecycler) const;

private:
    bool show_active_count_ = true;
    bool online_ = false;
};
