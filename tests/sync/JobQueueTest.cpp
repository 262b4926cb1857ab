#include "sync/JobQueue.h"
#include <gtest/gtest.h>
TEST(JobQueue, Placeholder) {}
