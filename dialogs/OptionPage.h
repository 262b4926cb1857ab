// The base of the options dialog's pages: a child widget that fills its
// controls from the live settings store when it is made, writes its values
// into a given store on request (SaveToProfile: the live store, or an empty
// store for an export), and writes them into the live store once when the
// dialog closes it (Close). Pages read only the live store, never the
// dialog's snapshot.
//
// Enter pressed inside a page goes no further: it never reaches the dialog's
// default button.
#pragma once

#include "foundation/base/LogFile.h"

#include <QWidget>

#include <string>

class CProfile;
class OptionsHost;
class QAbstractButton;
class QComboBox;

class COptionPage : public QWidget {
public:
    // `host` (and its live store) must outlive the page.
    COptionPage(int dialogId, OptionsHost& host, QWidget* parent = nullptr);

    int DialogId() const { return dialog_id_; }

    // Writes every value the page owns into `store`, creating sections and
    // keys as needed; nothing else is written.
    virtual void SaveToProfile(CProfile& store) = 0;
    // Deferred filling; true while work remains (called again later).
    virtual bool Idle() { return false; }
    // Whether what the user typed may be taken as it is (before OK stores
    // the pages, or an export writes them). False, with the message that
    // says why and the field that holds the value (may be null), when not;
    // nothing is stored either way. A field whose value would be stored
    // otherwise than shown may be set to what would be stored (the print
    // page's dates), so that the next check takes it.
    virtual bool CheckTyped(std::wstring& message, QWidget*& field)
    {
        (void)message;
        (void)field;
        return true;
    }
    // Called by the dialog before it deletes the page: writes the page into
    // the live store, at most once.
    virtual void Close();

protected:
    OptionsHost& Host() const { return host_; }
    CProfile& Live() const;
    // The application's trace log for the pages' initialisation traces
    // (null: none).
    static app::logfile* TraceLog();

    // Small helpers for the page layouts.
    static bool IsOn(const QAbstractButton* button);
    // A drop-down list of fixed items.
    static QComboBox* MakeList(const QStringList& items, QWidget* parent);
    // Selects the list's first item whose text begins with `text` (letter
    // case ignored), searching from the second item and wrapping to the
    // first; nothing selected when none does or the text is empty. Returns
    // the index, -1 for none.
    static int SelectByPrefix(QComboBox* list, const std::wstring& text);
    // The selected item's text, or `fallback` when nothing is selected.
    static std::wstring SelectedText(const QComboBox* list, const std::wstring& fallback);
    // A font or font-size list shows the value in use: `face`, or
    // `defaultFace` when `face` is empty, selected by prefix as
    // SelectByPrefix does; a value no item begins with (a substituted name
    // such as "ＭＳ ゴシック") is put in front of the list as a marked item
    // and selected. A marked item of
    // an earlier call is taken out first. Returns the index, -1 for none.
    static int SelectFace(QComboBox* list, const std::wstring& face, const std::wstring& defaultFace);
    // The face to save: `read` (the setting as read) while nothing or the
    // item shown for the setting as read (a face put in front, or the default
    // face for an empty setting) is selected, so that an untouched list
    // writes back what it read; otherwise the selected item's text.
    static std::wstring SelectedFace(const QComboBox* list, const std::wstring& read);

private:
    int dialog_id_;
    OptionsHost& host_;
    bool closed_ = false;
};
