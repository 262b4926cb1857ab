/*
 * Implements a growable byte buffer with one position shared by reading and writing. A write that
 * has bytes to store makes its end both the new size and the new position, so writing in the
 * middle cuts off what followed. Reads stop at the size. Growth goes through reserve, which keeps
 * the whole old allocation, and clearing or shrinking leaves the bytes past the size in place.
 * Most other methods are built from write, seek and resize.
 */
#include "foundation/io/Buffer.h"

#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vt {

buffer::buffer() = default;

// Copies the contents but not the position, which ends up behind the copied data.
buffer::buffer(const buffer& other)
{
    assign(other);
}

buffer& buffer::operator=(const buffer& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

buffer::buffer(buffer&& other) noexcept
    : position_(other.position_), size_(other.size_), capacity_(other.capacity_),
      bytes_(std::move(other.bytes_))
{
    // The array has moved away, so the counts must drop to zero; the source is then a valid empty
    // buffer.
    other.position_ = other.size_ = other.capacity_ = 0;
}

buffer& buffer::operator=(buffer&& other) noexcept
{
    if (this != &other) {
        bytes_ = std::move(other.bytes_);
        position_ = other.position_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.position_ = other.size_ = other.capacity_ = 0;
    }
    return *this;
}

buffer::~buffer() = default;

// Never shrinks. From a capacity of 100, asking for 101 allocates 150 and asking for 400 allocates
// 400. Pointers from data() are invalid after growth.
void buffer::reserve(uint32_t n)
{
    if (n <= capacity_)
        return;
    // Grow geometrically so that appending byte by byte stays linear.
    uint64_t grown = std::max<uint64_t>(n, static_cast<uint64_t>(capacity_) + capacity_ / 2);
    uint32_t cap = static_cast<uint32_t>(std::min<uint64_t>(grown, UINT32_MAX));
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[cap]);
    // Bytes past the size stay readable after a shrink, so keep the whole
    // old allocation, not just the counted part.
    if (capacity_)
        std::memcpy(fresh.get(), bytes_.get(), capacity_);
    // Fresh capacity starts as zeros, so terminated() can often find its terminator already there.
    std::memset(fresh.get() + capacity_, 0, cap - capacity_);
    bytes_ = std::move(fresh);
    capacity_ = cap;
}

// Takes over an array made with new[] that has at least capacity bytes. A null array gives size
// and capacity 0, and a size above the capacity is cut. The position stays as it was.
void buffer::adopt(std::unique_ptr<uint8_t[]> bytes, uint32_t size, uint32_t capacity)
{
    bytes_ = std::move(bytes);
    capacity_ = bytes_ ? capacity : 0;
    size_ = std::min(size, capacity_);
}

void buffer::write(const void* src, uint32_t n)
{
    if (n == 0)
        return;
    // Added in 64 bits, so an end beyond 32 bits is caught and throws before the buffer changes.
    uint64_t end = static_cast<uint64_t>(position_) + n;
    if (end > UINT32_MAX)
        throw std::bad_alloc();
    if (end > capacity_) {
        // The source may lie inside this buffer's own bytes: keep it readable
        // across the reallocation.
        const auto s = reinterpret_cast<uintptr_t>(src);
        const auto base = reinterpret_cast<uintptr_t>(bytes_.get());
        if (bytes_ && s >= base && s < base + capacity_) {
            std::unique_ptr<uint8_t[]> copy(new uint8_t[n]);
            std::memcpy(copy.get(), src, n);
            reserve(static_cast<uint32_t>(end));
            write_at_position(copy.get(), n);
            return;
        }
        reserve(static_cast<uint32_t>(end));
    }
    write_at_position(src, n);
}

// Expects the capacity to cover position plus n already. With size 10 and position 2, writing 3
// bytes leaves size and position at 5.
void buffer::write_at_position(const void* src, uint32_t n)
{
    const uint64_t end = static_cast<uint64_t>(position_) + n;
    // A resize can leave the position beyond the size. With size 4 and position 10, bytes 4 to 9
    // are zeroed so that old contents do not reappear.
    if (position_ > size_)
        std::memset(bytes_.get() + size_, 0, position_ - size_);
    std::memmove(bytes_.get() + position_, src, n);
    size_ = static_cast<uint32_t>(end);
    position_ = size_;
}

uint32_t buffer::read(void* out, uint32_t n)
{
    // Also covers a position beyond the size, for which the subtraction below would wrap.
    if (position_ >= size_)
        return 0;
    uint32_t count = std::min(n, size_ - position_);
    if (count)
        std::memcpy(out, bytes_.get() + position_, count);
    position_ += count;
    return count;
}

void buffer::seek(uint32_t pos)
{
    position_ = std::min(pos, size_);
}

void buffer::rewind()
{
    seek(0);
}

void buffer::seek_end()
{
    seek(size_);
}

// Growing zeroes the added range, which may still hold bytes from before a shrink. The position is
// not adjusted, even when it ends up past the new size.
void buffer::resize(uint32_t n)
{
    if (n > size_) {
        if (n > capacity_)
            reserve(n);
        std::memset(bytes_.get() + size_, 0, n - size_);
    }
    size_ = n;
}

void buffer::clear()
{
    position_ = 0;
    size_ = 0;
}

// Returns whether bytes were added. Size 13 with n = 8 gains 3 bytes; a size that is already a
// multiple, 0 included, gains none. The position does not move.
bool buffer::pad(uint32_t n, uint8_t byte)
{
    if (n == 0 || size_ % n == 0)
        return false;
    uint32_t target = size_ + (n - size_ % n);
    uint32_t old = size_;
    resize(target);
    std::memset(bytes_.get() + old, byte, target - old);
    return true;
}

bool buffer::pad_zero(uint32_t n)
{
    return pad(n, 0);
}

bool buffer::eof() const
{
    // The 64-bit sum keeps the largest position from wrapping to 0.
    return static_cast<uint64_t>(position_) + 1 > size_;
}

uint32_t buffer::size() const
{
    return size_;
}

uint32_t buffer::tell() const
{
    return position_;
}

// Null for an empty buffer even when memory is allocated.
const uint8_t* buffer::data() const
{
    return size_ ? bytes_.get() : nullptr;
}

uint8_t* buffer::data()
{
    return size_ ? bytes_.get() : nullptr;
}

// Returns the contents with t zero bytes behind them that the size does not count, or null when
// empty. t may be at most 2, the length of zeros. If those bytes are already zero, nothing
// changes.
const char* buffer::terminated(uint32_t t)
{
    if (size_ == 0)
        return nullptr;
    const uint32_t s = size_;
    if (static_cast<uint64_t>(s) + t <= capacity_) {
        bool zero = true;
        for (uint32_t i = 0; i < t; ++i)
            zero = zero && bytes_[s + i] == 0;
        if (zero)
            return reinterpret_cast<const char*>(bytes_.get());
    }
    static const uint8_t zeros[2] = {0, 0};
    if (position_ >= s) {
        // The usual case: the terminator goes at the write position and the
        // position ends t bytes beyond the size.
        write(zeros, t);
        // Takes the terminator out of the size again; shrinking does not erase it.
        resize(s);
    } else {
        // Reading from the middle: put the terminator past the data without
        // touching the contents or the position (writing at the position
        // would cut off and zero the unread tail).
        reserve(s + t);
        std::memset(bytes_.get() + s, 0, t);
    }
    return reinterpret_cast<const char*>(bytes_.get());
}

const char* buffer::c_str()
{
    return terminated(1);
}

const char16_t* buffer::wc_str()
{
    return reinterpret_cast<const char16_t*>(terminated(2));
}

void buffer::skip(uint32_t n)
{
    // Clamped rather than wrapped, so a huge n ends at the size and not back near the start.
    uint64_t target = static_cast<uint64_t>(position_) + n;
    seek(static_cast<uint32_t>(std::min<uint64_t>(target, UINT32_MAX)));
}

void buffer::unskip(uint32_t n)
{
    seek(n > position_ ? 0 : position_ - n);
}

uint32_t buffer::read_byte(uint8_t* out)
{
    return read(out, 1);
}

void buffer::write_byte(uint8_t byte)
{
    write(&byte, 1);
}

// Writing from position 0 replaces everything, because the write sets the size to its own end. An
// empty source needs clear(), since a write of 0 bytes does nothing.
buffer& buffer::assign(const buffer& other)
{
    if (&other == this)
        return *this;
    if (other.size() == 0) {
        clear();
    } else {
        rewind();
        write(other.data(), other.size());
    }
    return *this;
}

void buffer::write_wchar_nul()
{
    static const uint8_t zeros[2] = {0, 0};
    write(zeros, 2);
}

// The terminator is written but not counted: "ab" in an empty buffer gives size 2 and position 3.
// A following write starts behind the zero, which then becomes part of the data.
void buffer::write_string(std::string_view text)
{
    if (text.empty())
        return;
    write(text.data(), static_cast<uint32_t>(text.size()));
    uint32_t s = size_;
    write_byte(0);
    resize(s);
}

// As write_string, but in UTF-16LE with a two-byte terminator: "AB" in an empty buffer gives size
// 4 and position 6.
void buffer::write_wstring(std::wstring_view text)
{
    if (text.empty())
        return;
    std::string bytes = Utf16LEFromWide(text);
    write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t s = size_;
    write_wchar_nul();
    resize(s);
}

// Takes all bytes up to the size, whatever the position, and keeps embedded zeros.
std::string buffer::to_string() const
{
    if (size_ == 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(bytes_.get()), size_);
}

} // namespace vt
