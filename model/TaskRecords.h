// The small records a task carries: its priority, its reminder time, the
// recurring-task rules of a folder and its attached files. Each has its own
// header; this one gathers them for the task and its file format.
#pragma once

#include "model/AttachmentInfo.h"
#include "model/ReminderTime.h"
#include "model/ReservationRule.h"
#include "model/RuleDates.h"
#include "model/TaskPriority.h"
