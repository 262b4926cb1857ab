// RC5 with 64-bit words and 16 rounds (RC5-64/16) over little-endian words,
// with a chain that XORs every word with the (chained) word before it.
#pragma once

#include <cstdint>

// Encrypts each pair of words (w[2j], w[2j+1]) as one block; an odd last word
// stays plain. Then, for k = 1 .. n-1, w[k] ^= w[k-1]. Data of fewer than
// two words and the bytes after the last whole word are left unchanged. The
// key's whole 8-byte words are used; a key shorter than one word acts as a
// single zero word.
void Rc5Encrypt64(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength);
// The inverse of Rc5Encrypt64.
void Rc5Decrypt64(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength);
