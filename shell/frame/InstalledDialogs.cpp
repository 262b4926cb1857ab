#include "shell/frame/InstalledDialogs.h"

#include "shell/frame/MainFrame.h"

#include <utility>

InstalledDialogs::InstalledDialogs(std::function<MainFrame*()> frame) : frame_(std::move(frame)) {}

MainFrame* InstalledDialogs::Frame() const { return frame_ ? frame_() : nullptr; }

QWidget* InstalledDialogs::Owner() const { return Frame(); }
