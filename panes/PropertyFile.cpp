/*
 * Makes the page for bit 0x1 from its own class and leaves the other table entry to the base
 * dialog.
 */
#include "panes/PropertyFile.h"

#include "panes/PropPageFile.h"

CPropertyFile::CPropertyFile(CVornDoc* doc, QWidget* parent) : CProperty(property::Kind::File, doc, parent)
{
    setObjectName(QStringLiteral("PropertyFile"));
}

CPropPage* CPropertyFile::CreatePage(const property::PageSpec& spec)
{
    if (spec.bit == property::kPageFile)
        return new CPropPageFile(Document());
    return CProperty::CreatePage(spec);
}
