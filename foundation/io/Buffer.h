// vt::buffer: the one container of raw bytes (file contents, cipher input and
// output, compressed data, transfer layers). A growable byte array with one
// read/write position, used as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vt {

class buffer {
public:
    buffer();
    // Copies are full copies (contents and position at the end, as assign).
    buffer(const buffer& other);
    buffer& operator=(const buffer& other);
    buffer(buffer&& other) noexcept;
    buffer& operator=(buffer&& other) noexcept;
    virtual ~buffer();

    // Writes n bytes at the position; the size becomes position + n (a longer
    // tail is cut off, a gap before the position is zero-filled).
    virtual void write(const void* bytes, uint32_t n);
    // Reads up to n bytes from the position; returns the count copied.
    virtual uint32_t read(void* out, uint32_t n);
    virtual void seek(uint32_t pos);
    virtual void rewind();
    virtual void seek_end();
    virtual void reserve(uint32_t n);
    // Sets the size; new bytes are zero, the position is untouched.
    virtual void resize(uint32_t n);
    virtual void clear();
    // Grows the size to the next multiple of n with `byte`; false when n is 0
    // or the size is already a multiple.
    virtual bool pad(uint32_t n, uint8_t byte);
    virtual bool pad_zero(uint32_t n);
    virtual bool eof() const;
    virtual uint32_t size() const;
    virtual uint32_t tell() const;
    // Null when the size is 0.
    virtual const uint8_t* data() const;
    virtual uint8_t* data();
    // The bytes followed by one (c_str) or two (wc_str) zero bytes that lie
    // just past the counted data; null for an empty buffer.
    virtual const char* c_str();
    virtual const char16_t* wc_str();
    virtual void skip(uint32_t n);
    virtual void unskip(uint32_t n);
    virtual uint32_t read_byte(uint8_t* out);
    virtual void write_byte(uint8_t byte);
    virtual buffer& assign(const buffer& other);

    // Two counted zero bytes.
    void write_wchar_nul();
    // Writes the text, then a zero just past it that the size does not count;
    // the position stays one byte beyond the size.
    void write_string(std::string_view text);
    // The same with UTF-16LE units and a two-byte terminator.
    void write_wstring(std::wstring_view text);
    // A copy of all counted bytes.
    std::string to_string() const;

    uint32_t capacity() const { return capacity_; }
    // Takes `bytes` (an allocation of `capacity` bytes whose first `size`
    // are the contents) in place of the current ones; the position is kept,
    // as resize keeps it. The bytes past the size are as the caller left
    // them: a reader that fills its own allocation needs no zero fill first.
    void adopt(std::unique_ptr<uint8_t[]> bytes, uint32_t size, uint32_t capacity);

private:
    const char* terminated(uint32_t t);
    // The copy step of write; the room is already reserved.
    void write_at_position(const void* src, uint32_t n);

    uint32_t position_ = 0;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;
};

} // namespace vt

// Compresses the whole source into destination: a 4-byte little-endian length
// followed by a zlib stream. False when zlib fails.
bool CompressBuffer(vt::buffer& source, vt::buffer& destination);
// Inverse of CompressBuffer; a damaged image leaves a short or empty result.
void DecompressBuffer(vt::buffer& source, vt::buffer& destination);
// CRC-32 (reflected, polynomial 0xEDB88320, initial all ones) without the
// final inversion.
uint32_t CalcCrc32(uint32_t count, const void* bytes);
// Reads a whole file; an empty file leaves the buffer untouched. Two zero
// bytes lie readable just past the data.
bool LoadFileToBuffer(const std::wstring& path, vt::buffer& buffer);
// Overwrites every counted byte with zero.
void WipeBuffer(vt::buffer& buffer);

namespace VornApp {
// Writes the buffer's counted bytes to the file (replacing it). False when the
// file cannot be opened or not all bytes reach the disk.
bool SaveBufferToFile(const std::wstring& path, const vt::buffer& buffer);
} // namespace VornApp
