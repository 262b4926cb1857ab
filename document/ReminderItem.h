// One reminder that fell due, as the document's reminder collection hands it
// to the main frame: which task, its name and the moment.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/Task.h"

#include <string>

struct ReminderItem {
    TaskRef ref;
    std::wstring name;
    DateValue moment = DateValue::Null();
    // Not filled by the collection; null.
    DateValue begin = DateValue::Null();
    DateValue end = DateValue::Null();
};
