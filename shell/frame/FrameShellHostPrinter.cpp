// FrameShellHost: the printer defaults at start-up.
#include "shell/frame/FrameShellHost.h"

#include "view/AppPrinter.h"

void FrameShellHost::ApplyPrinterDefaults(int orientation) { ApplyPrinterOrientation(orientation); }
