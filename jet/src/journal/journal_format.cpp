// The journal's record heads; see journal_format.h for the layout.
#include "journal/journal_format.h"

#include <cstring>

#include "journal/page_changes.h"
#include "util/coding.h"
#include "util/invariant.h"

namespace jet {

// Turns a record's head into bytes and back, and computes the checksum that binds head, sums and
// changes. Encoding writes the checksum last, because it is taken over the head bytes already
// placed in `out`. Decoding compares only magic and salt, so a reader still has to bound the
// lengths and compare RecordChecksum before relying on the record.
void EncodeRecordHead(const RecordHead& head, std::string_view sums, std::string_view changes,
                      char* out) {
  JET_INVARIANT(head.length == changes.size());
  JET_INVARIANT(sums.size() == head.SumsSize(false));
  std::memcpy(out, RecordHead::kMagic, RecordHead::kMagicSize);
  PutU32(AsBytes(out + RecordHead::kPagesOffset), head.pages);
  PutU64(AsBytes(out + RecordHead::kSaltOffset), head.salt);
  PutU64(AsBytes(out + RecordHead::kSizeAfterOffset), head.size_after);
  PutU64(AsBytes(out + RecordHead::kLengthOffset), head.length);
  PutU64(AsBytes(out + RecordHead::kSizeBeforeOffset), head.size_before);
  PutU64(AsBytes(out + RecordHead::ChecksumOffset(false)),
         RecordChecksum(out, false, sums, changes));
}

bool DecodeRecordHead(const char* bytes, bool old, uint64_t salt, RecordHead* out) {
  if (std::memcmp(bytes, old ? RecordHead::kOldMagic : RecordHead::kMagic,
                  RecordHead::kMagicSize) != 0 ||
      GetU64(AsBytes(bytes + RecordHead::kSaltOffset)) != salt) {
    return false;
  }
  out->pages = GetU32(AsBytes(bytes + RecordHead::kPagesOffset));
  out->salt = salt;
  out->size_after = GetU64(AsBytes(bytes + RecordHead::kSizeAfterOffset));
  out->length = GetU64(AsBytes(bytes + RecordHead::kLengthOffset));
  // An older head keeps its checksum at +32, so reading a size there would return checksum bytes.
  out->size_before = old ? 0 : GetU64(AsBytes(bytes + RecordHead::kSizeBeforeOffset));
  return true;
}

uint64_t RecordChecksum(const char* head, bool old, std::string_view sums,
                        std::string_view changes) {
  // Covers 40 bytes, or 32 of an older head, leaving out the checksum field itself.
  const uint64_t of_head = Checksum64(head, RecordHead::ChecksumOffset(old));
  return Checksum64(changes.data(), changes.size(),
                    Checksum64(sums.data(), sums.size(), of_head));
}

}  // namespace jet
