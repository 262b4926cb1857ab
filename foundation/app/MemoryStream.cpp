/*
 * Serves reads and seeks over a fixed byte range through the COM stream interface, and opens such
 * streams on embedded PNG resources. Three pointers describe the state: the range's begin and end
 * stay fixed, and the current position moves between them with Read and Seek. The object holds its
 * own reference count, starts at one and deletes itself when the count reaches zero. Calls that
 * would change the data are refused.
 */
#include "foundation/app/MemoryStream.h"

#include "foundation/app/Resources.h"

#include <cstring>
#include <new>

namespace IO::Private {

using namespace com;

MemoryStream::MemoryStream(const uint8_t* begin, const uint8_t* end)
    : begin_(begin), end_(end), current_(begin)
{
}

HRESULT MemoryStream::QueryInterface(const IID& iid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    if (iid == IID_IStream || iid == IID_ISequentialStream || iid == IID_IUnknown) {
        *object = static_cast<IStream*>(this);
        // The pointer handed out counts as a reference of its own, which the caller gives back
        // with Release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t MemoryStream::AddRef()
{
    return references_.fetch_add(1) + 1;
}

uint32_t MemoryStream::Release()
{
    // fetch_sub returns the count before the decrement, so exactly one caller sees zero and
    // deletes. No member may be touched after that, hence the local copy for the return value.
    uint32_t left = references_.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

HRESULT MemoryStream::Read(void* out, uint32_t count, uint32_t* read)
{
    // A request beyond the end is shortened: with 10 bytes left, asking for 16 copies 10 and
    // returns S_OK, and the next call copies none and returns S_FALSE. A count of zero also gives
    // S_FALSE.
    size_t remaining = static_cast<size_t>(end_ - current_);
    uint32_t n = count < remaining ? count : static_cast<uint32_t>(remaining);
    if (n)
        std::memcpy(out, current_, n);
    current_ += n;
    if (read)
        *read = n;
    return n ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void*, uint32_t, uint32_t*)
{
    return STG_E_ACCESSDENIED;
}

HRESULT MemoryStream::Seek(int64_t move, uint32_t origin, uint64_t* newPosition)
{
    const int64_t size = end_ - begin_;
    const int64_t here = current_ - begin_;
    int64_t target;
    switch (origin) {
    case STREAM_SEEK_SET:
        if (move < 0 || move > size)
            return STG_E_INVALIDFUNCTION;
        target = move;
        break;
    case STREAM_SEEK_CUR:
        // Only the low 32 bits of the move count, taken as signed: 0xFFFFFFFC moves back by 4.
        target = here + static_cast<int32_t>(static_cast<uint32_t>(move));
        if (target < 0 || target > size)
            return STG_E_INVALIDFUNCTION;
        break;
    case STREAM_SEEK_END:
        // From the end the move must be zero or negative: with 100 bytes, -10 leads to position
        // 90.
        if (move > 0 || move < -size)
            return STG_E_INVALIDFUNCTION;
        target = size + move;
        break;
    default:
        return E_INVALIDARG;
    }
    // Reached only with a target from 0 to the size, so a refused seek leaves the position as it
    // was.
    current_ = begin_ + target;
    if (newPosition)
        *newPosition = static_cast<uint64_t>(target);
    return S_OK;
}

HRESULT MemoryStream::SetSize(uint64_t)
{
    return STG_E_ACCESSDENIED;
}

HRESULT MemoryStream::CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*)
{
    return E_NOTIMPL;
}

HRESULT MemoryStream::Commit(uint32_t)
{
    return E_NOTIMPL;
}

HRESULT MemoryStream::Revert()
{
    return STG_E_ACCESSDENIED;
}

HRESULT MemoryStream::LockRegion(uint64_t, uint64_t, uint32_t)
{
    return E_NOTIMPL;
}

HRESULT MemoryStream::UnlockRegion(uint64_t, uint64_t, uint32_t)
{
    return E_NOTIMPL;
}

HRESULT MemoryStream::Stat(STATSTG* stat, uint32_t)
{
    if (!stat)
        return E_INVALIDARG;
    *stat = STATSTG{};
    stat->type = STGTY_LOCKBYTES;
    stat->cbSize = static_cast<uint64_t>(end_ - begin_);
    stat->grfMode = 0x20;
    return S_OK;
}

HRESULT MemoryStream::Clone(IStream** stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = new (std::nothrow) MemoryStream(begin_, end_);
    return S_OK;
}

} // namespace IO::Private

com::HRESULT LoadPngResourceStream(std::wstring_view name, com::IStream** stream)
{
    if (!stream)
        return com::E_INVALIDARG;
    *stream = nullptr;
    ResourceData res;
    if (!FindResourceData(L"PNG", name, res))
        return com::E_FAIL;
    *stream = new IO::Private::MemoryStream(res.data, res.data + res.size);
    return com::S_OK;
}
