// Page 0 of a new Jet 4 file: the database definition page.
#pragma once

#include "create_bytes.h"

namespace jet::create {

// The header page of a new, unencrypted Jet 4 file without a password, created at
// `created_days` (days since 1899-12-30, the format's date form).
PageImage EncodeHeaderPage(double created_days);

// RC4 keystream XOR, as the format uses to mask part of the header page.
void Rc4Xor(const uint8_t* key, size_t key_size, char* data, size_t size);

}  // namespace jet::create
