// The program's embedded resources (pictures, templates, texts), found by type
// and name as the files resources/embedded/<TYPE>/<NAME> of the source tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct EmbeddedResource {
    const wchar_t* type;
    const wchar_t* name;
    const unsigned char* data;
    size_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

struct ResourceData {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Type and name compare without regard to ASCII letter case. The data stays
// valid for the whole run and is followed by one zero byte.
bool FindResourceData(std::wstring_view type, std::wstring_view name, ResourceData& out);
