// The find request lives with the views that search with it.
#pragma once

#include "view/FindRequest.h"
