/*
 * Reads the service section of the program folder's config.ini into a settings object and turns
 * key texts into bytes and back. GetServiceSettings loads that object on first use and then shares
 * it through g_settings, guarded by g_settingsLock; SetServiceSettings replaces it. Texts and
 * buffers that held key material are wiped along the way.
 */
#include "sync/ServiceSettings.h"

#include "foundation/settings/Profile.h"
#include "sync/FieldCipher.h"

#include <cstdio>
#include <mutex>
#include <string.h>

namespace {

constexpr size_t kKeyWords = 8;

std::mutex g_settingsLock;
std::shared_ptr<const ServiceSettings> g_settings;

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

ServiceSettings::~ServiceSettings()
{
    WipeBuffer(descriptor_key);
    WipeBuffer(connect_key);
}

bool ParseServiceKey(std::wstring_view text, vt::buffer& key)
{
    WipeBuffer(key);
    key.clear();
    uint8_t bytes[kKeyWords * 4];
    size_t words = 0;
    size_t i = 0;
    bool ok = true;
    while (ok && words < kKeyWords) {
        uint32_t word = 0;
        size_t digits = 0;
        // Accepts a ninth digit only so that the count below can refuse an overlong word.
        while (i < text.size() && HexValue(text[i]) >= 0 && digits < 9) {
            word = (word << 4) | static_cast<uint32_t>(HexValue(text[i]));
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 8) {
            ok = false;
            break;
        }
        // The lowest byte goes first: "12345678" is stored as 78 56 34 12, and a short word such
        // as "1" as 01 00 00 00.
        for (int b = 0; b < 4; ++b)
            bytes[words * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
        ++words;
        // A comma is due after each of the first seven words but not after the eighth, so a
        // trailing comma leaves i short of the end and the text is refused below.
        if (words < kKeyWords) {
            if (i >= text.size() || text[i] != L',')
                ok = false;
            ++i;
        }
    }
    ok = ok && words == kKeyWords && i == text.size();
    // The key is written only once the whole text has passed, so a failure leaves it empty rather
    // than half filled.
    if (ok) {
        key.write(bytes, sizeof bytes);
        key.rewind();
    }
    // Runs on failure as well, since some words may already have been decoded; unlike memset,
    // explicit_bzero is not optimised away.
    explicit_bzero(bytes, sizeof bytes);
    return ok;
}

std::wstring FormatServiceKey(const vt::buffer& key)
{
    std::wstring text;
    // Takes whole words only; up to three bytes left at the end are not written. For a 32-byte key
    // the result is eight words that ParseServiceKey reads back to the same bytes.
    for (uint32_t w = 0; w + 4 <= key.size(); w += 4) {
        const uint8_t* p = key.data() + w;
        const uint32_t word = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        wchar_t part[12];
        std::swprintf(part, 12, L"%08X", word);
        if (!text.empty())
            text += L',';
        text += part;
    }
    return text;
}

void ReadServiceSettings(const CProfile& store, ServiceSettings& settings)
{
    std::wstring text = store.Get(keys::ServiceDescriptorKey);
    // The result is not needed: a missing or malformed text leaves the key empty, which is how
    // users of the settings see it.
    ParseServiceKey(text, settings.descriptor_key);
    // Wiped before the variable is reused, because the next assignment could release the memory
    // with the key text still in it.
    WipeText(text);
    text = store.Get(keys::ServiceConnectKey);
    ParseServiceKey(text, settings.connect_key);
    WipeText(text);
    settings.connect = store.Get(keys::ServiceConnect);
    settings.connect_marked = store.Get(keys::ServiceConnectMarked);
    settings.ca_file = store.Get(keys::ServiceCAFile);
    settings.update_base = store.Get(keys::ServiceUpdateBase);
    const int32_t connectMs = store.Get(keys::ServiceConnectTimeout);
    const int32_t totalMs = store.Get(keys::ServiceTimeout);
    settings.connect_timeout_ms = connectMs > 0 ? connectMs : kDefaultConnectTimeoutMs;
    settings.timeout_ms = totalMs > 0 ? totalMs : kDefaultQueryTimeoutMs;
}

std::shared_ptr<const ServiceSettings> LoadServiceSettings(const std::wstring& programFolder)
{
    auto settings = std::make_shared<ServiceSettings>();
    CProfile store;
    if (!programFolder.empty() && store.Load(JoinProfilePath(programFolder, L"config.ini")))
        ReadServiceSettings(store, *settings);
    // The store's copies of the keys' texts go with it; wipe them first.
    if (CProfileSection* section = store.FindSection(kServiceSection, false)) {
        for (auto& entry : section->entries)
            WipeText(entry->value);
    }
    return settings;
}

std::shared_ptr<const ServiceSettings> GetServiceSettings()
{
    // The lock is held during the file read, so threads that arrive together on first use wait and
    // share one object.
    std::lock_guard<std::mutex> guard(g_settingsLock);
    if (!g_settings)
        g_settings = LoadServiceSettings(GetProfileProgramFolder());
    return g_settings;
}

void SetServiceSettings(std::shared_ptr<const ServiceSettings> settings)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    // Holders of the former settings keep them alive through their own pointers; the keys are
    // wiped when the last one lets go.
    g_settings = std::move(settings);
}
