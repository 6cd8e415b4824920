// RC4 keystream. The database product masks part of the header page with it; the mask is fixed
// (the key is a constant), so it hides nothing and is undone by XOR with the same stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet {

// XORs `size` bytes at `data` with the RC4 stream of `key`. Applying it twice restores the data.
void Rc4Apply(const uint8_t* key, size_t key_size, uint8_t* data, size_t size);

}  // namespace jet
