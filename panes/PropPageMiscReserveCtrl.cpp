/*
 * Configures a tree widget as a flat list whose viewport keeps its width however many rows it
 * holds.
 */
#include "panes/PropPageMiscReserveCtrl.h"

CPropPageMiscReserveCtrl::CPropPageMiscReserveCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
