// Result codes and the small stream interface that stand in for the Windows
// component model where the program hands memory blocks to image readers.
#pragma once

#include <cstdint>
#include <cstring>

namespace com {

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// Failure codes have the top bit set and are therefore negative as a signed HRESULT, while S_OK
// and S_FALSE are not. A test for success must check the sign, since comparing with S_OK alone
// would treat S_FALSE as a failure.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);

struct IID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

inline bool operator==(const IID& a, const IID& b)
{
    // Comparing raw bytes is valid because the fields add up to 16 bytes (4 + 2 + 2 + 8) with no
    // padding between them.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// In COM the sequential stream is the base of IStream; here there is no separate class for it, and
// IStream declares Read and Write itself.
inline constexpr IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
inline constexpr IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

enum StreamSeek : uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum StorageType : uint32_t { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3 };

// Every field has a default, so an implementation of Stat that fills only some of them leaves the
// others zero or null.
struct STATSTG {
    wchar_t* pwcsName = nullptr;
    uint32_t type = 0;
    uint64_t cbSize = 0;
    int64_t mtime = 0;
    int64_t ctime = 0;
    int64_t atime = 0;
    uint32_t grfMode = 0;
    uint32_t grfLocksSupported = 0;
    IID clsid{};
    uint32_t grfStateBits = 0;
};

// Reference-counted byte stream with the method set of the COM interface of that name. By COM
// convention a successful QueryInterface or Clone hands the caller a reference to Release, and
// Read reports the bytes actually delivered through its last parameter, which may be fewer than
// requested.
class IStream {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Read(void* out, uint32_t count, uint32_t* read) = 0;
    virtual HRESULT Write(const void* bytes, uint32_t count, uint32_t* written) = 0;
    virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) = 0;
    virtual HRESULT Commit(uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t lockType) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, uint32_t flags) = 0;
    virtual HRESULT Clone(IStream** stream) = 0;

protected:
    // Protected, so holders of an IStream pointer cannot delete it and have to give it up through
    // Release.
    virtual ~IStream() = default;
};

} // namespace com
