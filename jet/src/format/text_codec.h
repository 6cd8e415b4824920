// Text as the file stores it: UTF-16LE, or the format's compressed form of it.
//
// Compressed text starts with the marker FF FE. It then alternates between two modes, starting in
// the one-byte mode: in the one-byte mode each byte is a character below U+0100; in the two-byte
// mode each pair of bytes is a UTF-16LE unit. A zero byte switches the mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jet {

// Decodes stored text (compressed or plain UTF-16LE) to UTF-8. Unpaired surrogates become
// U+FFFD; an odd trailing byte is dropped.
std::string DecodeStoredText(const uint8_t* data, size_t size);

// Decodes plain UTF-16LE to UTF-8, appending to `out`.
void AppendUtf16ToUtf8(const uint8_t* data, size_t size, std::string* out);

// Encodes UTF-8 as UTF-16LE (for names in table definitions and uncompressed text values).
std::string EncodeUtf16(std::string_view utf8);

// UTF-8 to UTF-16LE into `out`, refusing what is not valid UTF-8 (false), for names and text
// written into a new file.
bool Utf8ToUtf16Le(std::string_view utf8, std::string* out);

// Compares two UTF-8 names without regard to case (ASCII and Latin-1 letters).
bool NamesEqual(std::string_view a, std::string_view b);

}  // namespace jet
