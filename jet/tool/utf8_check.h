// Whether bytes are valid UTF-8, as JSON text must be: the write commands refuse anything else
// rather than store a replacement character, or a NUL read from an overlong form, in its place.
#pragma once

#include <string>
#include <string_view>

namespace mdbtool {

// Empty when `text` is valid UTF-8: no stray or missing continuation bytes, no overlong forms
// (such as C0 80 for U+0000), no surrogate halves, nothing past U+10FFFF. Otherwise what is
// wrong, naming the character (from 1) where it starts.
std::string Utf8Fault(std::string_view text);

}  // namespace mdbtool
