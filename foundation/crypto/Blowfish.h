// Blowfish (16 rounds) in ECB mode. Each 8-byte block is read as two
// little-endian 32-bit halves (left from bytes 0-3, right from bytes 4-7),
// so the output differs from the big-endian reference vectors by the byte
// order inside each half. Keys of 1 to 72 bytes are used cyclically; longer
// keys contribute only their first 72 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Blowfish {

extern const uint32_t kInitialP[18];
extern const uint32_t kInitialS[4][256];

// The expanded key; wiped when destroyed.
struct State {
    uint32_t p[18];
    uint32_t s[4][256];
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();
};

// Key schedule. An empty key leaves the initial tables unmixed by key bytes.
std::unique_ptr<State> Init(const uint8_t* key, size_t keyLength);

void EncryptBlock(const State& state, uint32_t& left, uint32_t& right);
void DecryptBlock(const State& state, uint32_t& left, uint32_t& right);

// Encrypts the length rounded up to whole blocks, in place when output and
// input are the same. The bytes of the last block beyond the length are zero
// before encryption (the input is never read past the length). Returns the
// rounded length, or 0 with nothing done when the capacity of the output is
// smaller than that.
uint32_t Encode(uint8_t* output, const uint8_t* input, const State& state, uint32_t length, uint32_t capacity);

// Decrypts the length rounded up to whole blocks, but never past the capacity
// (the readable and writable bytes behind input and output): at most the
// whole blocks inside the capacity. In place when output and input are the
// same. Returns the number of bytes decrypted.
uint32_t Decode(uint32_t length, uint8_t* output, const uint8_t* input, const State& state, uint32_t capacity);
// The same with the capacity equal to the length: the whole blocks inside it.
inline uint32_t Decode(uint32_t length, uint8_t* output, const uint8_t* input, const State& state)
{
    return Decode(length, output, input, state, length);
}

} // namespace Blowfish
