// The sample task file written into the data folder at the first start.
#pragma once

#include <string>

namespace VornApp {

// Writes the embedded resource "XHC_TEMPLATE" (type "DAT") unchanged as
// "予定.xhc5" in the data folder (folders::DataFolder), creating the missing
// folders. Returns the path; empty when the resource is missing, the file
// exists already or it cannot be written.
std::wstring CreateSampleTaskFile();

} // namespace VornApp
