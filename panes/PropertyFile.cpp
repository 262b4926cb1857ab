#include "panes/PropertyFile.h"

CPropertyFile::CPropertyFile(CVornDoc* doc, QWidget* parent) : CProperty(property::Kind::File, doc, parent)
{
    setObjectName(QStringLiteral("PropertyFile"));
}
