// The General sort order of text index keys.
//
// An index on a text (or memo) column stores a text as sections of bytes, so that the key bytes
// order texts as the product orders them, without regard to case ("Cell" and "CELL" give one
// key):
// - the weights: one or two bytes for each character that has a place of its own in the
//   order; a few letters sort as two ("ss" for U+00DF, "ae" for U+00E6, "th" for U+00FE);
// - 0x01, then the accents: a byte for each character with a weight (0x02 for none; those at
//   the end are left out), one byte even for a letter that sorts as two;
// - 0x01 0x01 0x01, then the specials: characters with no weight of their own (the hyphen,
//   the apostrophe, most control characters) give where they stand (the number of characters
//   with a weight before them, again one for a letter that sorts as two) and their code;
// - 0x00.
// The sections after the weights are left out from the last one that is empty. Only the
// first 255 characters are keyed, without the trailing blanks.
//
// The weights are known for U+0000 to U+00FF, read from the product's own index entries. A
// text with any character beyond them is refused for an indexed column (kUnsupported), naming
// the column and the character, rather than written with a key that might sort it in the
// wrong place.
#pragma once

#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet {

// Appends the sort key of `utf8` (without the column's flag byte) to `out`.
Status AppendTextSortKey(std::string_view utf8, std::string_view column, std::string* out);

}  // namespace jet
