// The arithmetic of the document's task figures: a value's percentage of
// the way through a range, and the shared figure records the document caches.
#pragma once

#include "model/TaskParameter.h"

#include <memory>

// Percent of the way from begin to end that value stands: 0 when the range
// is shorter than 0.00001, and 0 for results closer to 0 than that; a value
// within 0.00001 of begin counts as begin.
double CalcProgressRate(double value, double begin, double end);

// A new record in its reset state under shared ownership.
std::shared_ptr<CTaskParameter> NewTaskParameter();
