// The inline field of a long value; see long_value_ref.h.
#include "format/long_value_ref.h"

#include "util/coding.h"

namespace jet {

std::string InlineLongValueField(std::string_view bytes) {
  std::string field;
  field.reserve(LongValueRef::kSize + bytes.size());
  AppendU32(field, static_cast<uint32_t>(bytes.size()) | LongValueRef::kInlineFlag);
  AppendU32(field, 0);
  AppendU32(field, 0);
  field += bytes;
  return field;
}

}  // namespace jet
