/*
 * Passes false to the host's save timer on construction, true on destruction.
 */
#include "panes/AutoSaveHold.h"

#include "document/DocumentHost.h"

AutoSaveHold::AutoSaveHold() { GetDocumentHost()->ResetTimerForSave(false); }

AutoSaveHold::~AutoSaveHold() { GetDocumentHost()->ResetTimerForSave(true); }
