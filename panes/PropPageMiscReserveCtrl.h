// The rule list of the misc page: a report list of the folder's
// recurring-task rules (name and description), full-row selection, its
// vertical scroll bar always shown.
#pragma once

#include <QTreeWidget>

class CPropPageMiscReserveCtrl : public QTreeWidget {
public:
    explicit CPropPageMiscReserveCtrl(QWidget* parent = nullptr);
};
