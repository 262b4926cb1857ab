// The commands of the help menu that open the program's own boxes: the
// About box and the update check with its dialog, and the offer of a newer
// version that the automatic check found. Modal boxes run through the dialog
// runner, so that tests answer them without a modal loop.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class MainFrame;
class QWidget;

namespace frame {

inline constexpr int kIdAppUpdate = 33093;

// Runs a dialog modally and answers its result: QDialog::exec unless a test
// installed a runner (null puts exec back).
using DialogRunner = std::function<int(QDialog&)>;
void SetDialogRunner(DialogRunner runner);
int RunDialog(QDialog& dialog);

// The About box.
void RunAboutBox(QWidget* parent);
// The update dialog running a check of its own ("ソフトウェアの更新を
// 確認"; the frame's command asks for internet access first).
void OpenUpdateDialog(MainFrame* frame);
// The update dialog showing a newer version found by the automatic check;
// downloading ends the program through the frame's exit command.
void ShowUpdateOffer(MainFrame* frame, const std::wstring& version, const std::wstring& downloadUrl);

} // namespace frame
