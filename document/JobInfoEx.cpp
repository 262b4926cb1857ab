/*
 * Lets a splash cancel count only until the program is ready.
 */
#include "document/JobInfoEx.h"

#include "document/DocumentHost.h"
#include "document/ProgramState.h"

bool CJobInfoEx::IsCanceled() const { return !IsProgramReady() && GetDocumentHost()->IsSplashCancelled(); }
