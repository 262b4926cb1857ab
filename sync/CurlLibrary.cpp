/*
 * Opens libcurl with dlopen on first need and reaches it through a table of function pointers.
 * Load first looks at the ready flag without a lock, then lets LoadLocked do the work under the
 * mutex. The wrappers read the table without locking, so Load must have succeeded before a handle
 * is used, and Cleanup must wait until the transfers have ended.
 */
#include "sync/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace curl_lib {

namespace {

struct State {
    std::mutex mutex;
    std::atomic<bool> ready{false};
    void* handle = nullptr;
    Functions functions;
    std::string failure;
    std::string name = kLibraryName;
};

State& GetState()
{
    static State state;
    return state;
}

template <typename Function>
bool Resolve(void* handle, const char* symbol, Function& out, std::string& failure)
{
    void* address = ::dlsym(handle, symbol);
    if (!address) {
        failure = std::string(symbol) + " not found";
        return false;
    }
    out = reinterpret_cast<Function>(address);
    return true;
}

// Called with the state's mutex held.
bool LoadLocked(State& state)
{
    // Another thread may have finished the load while this one waited for the mutex. Relaxed order
    // is enough here, because the mutex already orders the two.
    if (state.ready.load(std::memory_order_relaxed))
        return true;
    ::dlerror();
    // RTLD_NOW makes an unresolvable dependency fail here, where it can be reported, instead of at
    // some later call.
    void* handle = ::dlopen(state.name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        state.failure = state.name + " could not be loaded" + (error ? std::string(": ") + error : std::string());
        return false;
    }
    Functions f;
    std::string failure;
    // The chain stops at the first missing symbol, so the failure text names that one. The
    // half-filled table is local and never reaches the state.
    const bool resolved =
        Resolve(handle, "curl_global_init", f.global_init, failure) &&
        Resolve(handle, "curl_global_cleanup", f.global_cleanup, failure) &&
        Resolve(handle, "curl_easy_init", f.easy_init, failure) &&
        Resolve(handle, "curl_easy_setopt", f.easy_setopt, failure) &&
        Resolve(handle, "curl_easy_perform", f.easy_perform, failure) &&
        Resolve(handle, "curl_easy_getinfo", f.easy_getinfo, failure) &&
        Resolve(handle, "curl_easy_cleanup", f.easy_cleanup, failure) &&
        Resolve(handle, "curl_easy_strerror", f.easy_strerror, failure) &&
        Resolve(handle, "curl_easy_escape", f.easy_escape, failure) &&
        Resolve(handle, "curl_free", f.free, failure) &&
        Resolve(handle, "curl_slist_append", f.slist_append, failure) &&
        Resolve(handle, "curl_slist_free_all", f.slist_free_all, failure);
    if (!resolved) {
        state.failure = state.name + ": " + failure;
        ::dlclose(handle);
        return false;
    }
    // Once per process, before the first handle (libcurl's own rule).
    const CURLcode init = f.global_init(CURL_GLOBAL_ALL);
    if (init != CURLE_OK) {
        state.failure = state.name + ": global initialisation failed (" + std::to_string(static_cast<int>(init)) + ")";
        ::dlclose(handle);
        return false;
    }
    state.handle = handle;
    state.functions = f;
    state.failure.clear();
    // Set last: the release store pairs with the acquire loads, so a thread that sees true also
    // sees the complete table.
    state.ready.store(true, std::memory_order_release);
    return true;
}

void CleanupLocked(State& state)
{
    // Pairs each successful global initialisation with one cleanup; a second call does nothing.
    if (!state.ready.load(std::memory_order_relaxed))
        return;
    state.functions.global_cleanup();
    state.ready.store(false, std::memory_order_release);
    // The library stays mapped: a thread that has not yet noticed the end
    // must never jump into unmapped code.
}

} // namespace

bool Load()
{
    State& state = GetState();
    if (state.ready.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(state.mutex);
    return LoadLocked(state);
}

std::string LoadFailure()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.failure;
}

void Cleanup()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    CleanupLocked(state);
}

void UseLibraryForTesting(const char* name)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Clears the ready flag; otherwise the next Load would return at once and keep the old
    // library.
    CleanupLocked(state);
    state.name = name ? name : kLibraryName;
    state.failure.clear();
}

const Functions& Loaded() { return GetState().functions; }

CURL* EasyInit()
{
    if (!Load())
        return nullptr;
    return Loaded().easy_init();
}

const char* EasyStrerror(CURLcode code)
{
    if (!GetState().ready.load(std::memory_order_acquire))
        return "libcurl is not loaded";
    return Loaded().easy_strerror(code);
}

curl_slist* SlistAppend(curl_slist* list, const char* text)
{
    // A list can be built before the first handle exists, so this loads the library itself.
    if (!Load())
        return nullptr;
    return Loaded().slist_append(list, text);
}

void SlistFreeAll(curl_slist* list)
{
    // A null list may come from a failed load, when the table's pointers are still null.
    if (list)
        Loaded().slist_free_all(list);
}

} // namespace curl_lib
