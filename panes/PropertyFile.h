// The file property: the pages of a file node (a top-level node of the task
// tree).
#pragma once

#include "panes/Property.h"

class CPropertyFile : public CProperty {
public:
    explicit CPropertyFile(CVornDoc* doc, QWidget* parent = nullptr);

protected:
    CPropPage* CreatePage(const property::PageSpec& spec) override;
};
