/*
 * Holds what the option pages share: saving once on close, and list helpers that pick an item for
 * a stored text and read it back. SelectFace leaves a property on the list that SelectedFace later
 * compares with the current index, so the two work as a pair on the same list.
 */
#include "dialogs/OptionPage.h"

#include "dialogs/OptionsHost.h"
#include "foundation/app/VornApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>

COptionPage::COptionPage(int dialogId, OptionsHost& host, QWidget* parent)
    : QWidget(parent), dialog_id_(dialogId), host_(host)
{
}

CProfile& COptionPage::Live() const { return host_.LiveStore(); }

app::logfile* COptionPage::TraceLog()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetLog() : nullptr;
}

void COptionPage::Close()
{
    if (closed_)
        return;
    // Set before saving, so a second or nested Close returns early.
    closed_ = true;
    SaveToProfile(Live());
}

bool COptionPage::IsOn(const QAbstractButton* button)
{
    // For a check box, only the full check counts; isChecked would also be true for the partly
    // checked state.
    if (const auto* box = qobject_cast<const QCheckBox*>(button))
        return box->checkState() == Qt::Checked;
    return button->isChecked();
}

QComboBox* COptionPage::MakeList(const QStringList& items, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->addItems(items);
    // QComboBox selects the first item added to an empty list; this undoes it, so the list starts
    // with no selection.
    list->setCurrentIndex(-1);
    return list;
}

int COptionPage::SelectByPrefix(QComboBox* list, const std::wstring& text)
{
    int found = -1;
    const int count = list->count();
    if (!text.empty() && count > 0) {
        const QString prefix = QString::fromStdWString(text);
        // With 3 items, k runs 1, 2, 3 and visits the indexes 1, 2, 0.
        for (int k = 1; k <= count && found < 0; ++k) {
            const int index = k % count;
            if (list->itemText(index).startsWith(prefix, Qt::CaseInsensitive))
                found = index;
        }
    }
    list->setCurrentIndex(found);
    return found;
}

namespace {

// The item data that marks a face put in front of a font list.
constexpr int kShownFaceRole = Qt::UserRole + 1;
// The list property that holds the index of the item shown for the setting
// as read (a face put in front, or the default face for an empty setting).
constexpr char kShownFaceIndex[] = "vornShownFaceIndex";

} // namespace

int COptionPage::SelectFace(QComboBox* list, const std::wstring& face, const std::wstring& defaultFace)
{
    // The old marked item goes first, otherwise the prefix search could find it and repeated calls
    // would pile up faces.
    if (list->count() > 0 && list->itemData(0, kShownFaceRole).toBool())
        list->removeItem(0);
    list->setProperty(kShownFaceIndex, -1);
    const std::wstring& shown = face.empty() ? defaultFace : face;
    const int found = SelectByPrefix(list, shown);
    if (shown.empty() || list->count() == 0)
        return found;
    if (found >= 0) {
        // An empty setting only shows the default; remembering its index lets SelectedFace return
        // the empty setting instead of the default's name.
        if (face.empty())
            list->setProperty(kShownFaceIndex, found);
        return found;
    }
    list->insertItem(0, QString::fromStdWString(shown));
    list->setItemData(0, true, kShownFaceRole);
    list->setCurrentIndex(0);
    list->setProperty(kShownFaceIndex, 0);
    return 0;
}

std::wstring COptionPage::SelectedFace(const QComboBox* list, const std::wstring& read)
{
    const int index = list->currentIndex();
    const QVariant shown = list->property(kShownFaceIndex);
    // The validity test matters for lists that SelectFace never handled: an unset property
    // converts to 0 and would pass for the first item.
    if (index < 0 || (shown.isValid() && shown.toInt() == index))
        return read;
    return list->currentText().toStdWString();
}

std::wstring COptionPage::SelectedText(const QComboBox* list, const std::wstring& fallback)
{
    return list->currentIndex() >= 0 ? list->currentText().toStdWString() : fallback;
}
