// The process-wide start-up flag kept with the document: `program_ready`
// becomes true once the start-up files are open and no delayed sync is
// pending (or once the delayed syncs are done). Reminders, recurring-task
// saves, the idle work and the main frame wait for it. Safe to read from any
// thread.
#pragma once

bool IsProgramReady();
// Only ever goes from false to true during a run.
void SetProgramReady();
// Puts the flag back to false (tests only).
void ResetProgramReadyForTests();
