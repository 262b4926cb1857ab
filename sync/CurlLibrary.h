// libcurl, loaded on the first transfer rather than with the program: it and
// the libraries it needs (TLS, Kerberos, LDAP, SSH...) would otherwise all be
// mapped and relocated at every start, though most starts never transfer a
// byte. The transfers call these functions instead of libcurl's own; the
// curl headers still give the types and constants.
//
// EasyInit() loads the library once for the process (thread-safe) and gives
// nullptr when it cannot be loaded, as libcurl's own curl_easy_init() does
// when it cannot start, so a missing library is a failed transfer, never a
// crash. The other functions take what EasyInit() gave (or a list built with
// SlistAppend()), so the library is there when they are called.
#pragma once

#include <curl/curl.h>

#include <string>

namespace curl_lib {

// The library's name, the one libcurl's ABI has kept since 7.16.
inline constexpr const char* kLibraryName = "libcurl.so.4";

// Loads libcurl and runs its global initialisation, once; true when it is
// ready. A failed load is tried again on the next call.
bool Load();

// Why the last load failed ("" when the library is ready or was never asked for).
std::string LoadFailure();

// Runs libcurl's global cleanup when it was loaded (at the end of the
// process, after every transfer has ended).
void Cleanup();

// Makes the next load use `name` instead of kLibraryName (nullptr: back to
// it), cleaning up a library already loaded. Tests only; no transfer may run.
void UseLibraryForTesting(const char* name);

// The table of libcurl's functions; filled by Load().
struct Functions {
    CURLcode (*global_init)(long flags) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easy_perform)(CURL* curl) = nullptr;
    CURLcode (*easy_getinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
    void (*easy_cleanup)(CURL* curl) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    char* (*easy_escape)(CURL* curl, const char* text, int length) = nullptr;
    void (*free)(void* memory) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
};

// The loaded table; only valid after Load() returned true.
const Functions& Loaded();

// A new easy handle; loads the library first. nullptr when it cannot be
// loaded (LoadFailure() says why) or libcurl cannot make a handle.
CURL* EasyInit();

// libcurl's options take one value of the type the option names (long,
// pointer, function pointer or curl_off_t); it is passed on unchanged.
template <typename Value>
CURLcode EasySetopt(CURL* curl, CURLoption option, Value value)
{
    return Loaded().easy_setopt(curl, option, value);
}

template <typename Out>
CURLcode EasyGetinfo(CURL* curl, CURLINFO info, Out* out)
{
    return Loaded().easy_getinfo(curl, info, out);
}

inline CURLcode EasyPerform(CURL* curl) { return Loaded().easy_perform(curl); }
inline void EasyCleanup(CURL* curl) { Loaded().easy_cleanup(curl); }
inline char* EasyEscape(CURL* curl, const char* text, int length) { return Loaded().easy_escape(curl, text, length); }
inline void Free(void* memory) { Loaded().free(memory); }

// libcurl's text for `code`; a plain text of its own when the library is not loaded.
const char* EasyStrerror(CURLcode code);

// Appends to a command list; nullptr when the library is not there or out of memory.
curl_slist* SlistAppend(curl_slist* list, const char* text);
// Frees a command list SlistAppend() built (nullptr is fine).
void SlistFreeAll(curl_slist* list);

} // namespace curl_lib
