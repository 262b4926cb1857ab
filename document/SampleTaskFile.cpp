/*
 * Writes an embedded template to disk unless a file of that name exists; each early exit gives an
 * empty path.
 */
#include "document/SampleTaskFile.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/Resources.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/Paths.h"

namespace VornApp {

std::wstring CreateSampleTaskFile()
{
    ResourceData resource;
    if (!FindResourceData(L"DAT", L"XHC_TEMPLATE", resource))
        return {};
    const std::wstring path = folders::DataFolder() + L"予定.xhc5";
    if (FileExists(path))
        return {};
    // Nothing is created on disk until the resource is found and the name is free.
    if (!CreatePathFolder(path))
        return {};
    vt::buffer bytes;
    bytes.write(resource.data, static_cast<uint32_t>(resource.size));
    if (!SaveBufferToFile(path, bytes))
        return {};
    return path;
}

} // namespace VornApp
