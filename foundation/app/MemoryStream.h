// A read-only stream over a block of memory that it does not own (resource
// data lives as long as the program), for handing embedded pictures to image
// readers without a copy.
#pragma once

#include "platform/ComTypes.h"

#include <atomic>
#include <string_view>

namespace IO::Private {

class MemoryStream final : public com::IStream {
public:
    MemoryStream(const uint8_t* begin, const uint8_t* end);

    com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    com::HRESULT Read(void* out, uint32_t count, uint32_t* read) override;
    com::HRESULT Write(const void* bytes, uint32_t count, uint32_t* written) override;
    com::HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override;
    com::HRESULT SetSize(uint64_t size) override;
    com::HRESULT CopyTo(com::IStream* target, uint64_t count, uint64_t* read, uint64_t* written) override;
    com::HRESULT Commit(uint32_t flags) override;
    com::HRESULT Revert() override;
    com::HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t lockType) override;
    com::HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t lockType) override;
    com::HRESULT Stat(com::STATSTG* stat, uint32_t flags) override;
    com::HRESULT Clone(com::IStream** stream) override;

private:
    ~MemoryStream() override = default;

    const uint8_t* begin_;
    const uint8_t* end_;
    const uint8_t* current_;
    std::atomic<uint32_t> references_{1};
};

} // namespace IO::Private

// Finds the embedded resource of type "PNG" with the given name and makes a
// new stream over it (reference count 1). E_FAIL and no stream when there is
// no such resource.
com::HRESULT LoadPngResourceStream(std::wstring_view name, com::IStream** stream);
