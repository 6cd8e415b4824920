// The general sort order of text index keys.
//
// An index on a text column stores each character as a sort weight, so that the key bytes
// order the texts alphabetically without regard to case: "Cell" and "CELL" give one key.
// After the weights comes 0x01 (end of the characters) and 0x00 (end of the value). Trailing
// blanks are not part of the key.
//
// Only the characters whose weights are known for certain are built: the letters of the
// Latin alphabet that real files confirm, the digits 1 to 3, the underscore and the blank. A text with
// any other character is refused for an indexed column (kUnsupported), naming the column and
// the character, rather than written with a key that might sort it in the wrong place.
#pragma once

#include <string>
#include <string_view>

#include "jet/status.h"

namespace jet {

// Appends the sort key of `utf8` (without the column's flag byte) to `out`.
Status AppendTextSortKey(std::string_view utf8, std::string_view column, std::string* out);

}  // namespace jet
