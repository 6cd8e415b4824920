// Decoding and checking the database definition page.
#include "format/header_page.h"

#include <cstring>
#include <string>

#include "format/rc4.h"
#include "util/coding.h"
#include "util/errors.h"

namespace jet {

void HeaderPage::ToggleMask(uint8_t* page) {
  Rc4Apply(kMaskKey.data(), kMaskKey.size(), page + kMaskedOffset, kMaskedSize);
}

Status HeaderPage::DecodeFrom(const uint8_t* raw, std::string_view path, HeaderPage* out) {
  static constexpr uint8_t kMagic[4] = {0x00, 0x01, 0x00, 0x00};
  static constexpr char kJetName[] = "Standard Jet DB";
  static constexpr char kAceName[] = "Standard ACE DB";

  if (std::memcmp(raw + kMagicOffset, kMagic, sizeof kMagic) != 0) {
    return FileError(ErrorCode::kNotADatabase, path,
                     "not an Access database (no database header on page 0)");
  }
  const char* name = reinterpret_cast<const char*>(raw + kFormatNameOffset);
  const bool jet_name = std::memcmp(name, kJetName, sizeof kJetName) == 0;
  const bool ace_name = std::memcmp(name, kAceName, sizeof kAceName) == 0;
  if (!jet_name && !ace_name) {
    return FileError(ErrorCode::kNotADatabase, path,
                     "not an Access database (unknown format name on page 0)");
  }
  const uint32_t version = GetU32(raw + kVersionOffset);
  if (ace_name || version >= 2) {
    return FileError(ErrorCode::kUnsupportedFormat, path,
                     "an Access 2007 or later (ACE) database; only the Access 2000 and "
                     "2002-2003 format can be opened");
  }
  if (version == kVersionJet3) {
    return FileError(ErrorCode::kUnsupportedFormat, path,
                     "an Access 97 (Jet 3) database; only the Access 2000 and 2002-2003 format "
                     "can be opened");
  }

  uint8_t page[kPageSize];
  std::memcpy(page, raw, kPageSize);
  ToggleMask(page);

  HeaderPage header;
  header.version = version;
  header.code_page = GetU16(page + kCodePageOffset);
  header.database_key = GetU32(page + kDatabaseKeyOffset);
  header.sort_order = GetU32(page + kSortOrderOffset);
  header.creation_date = GetF64(page + kCreationDateOffset);

  // The password mask is the creation date's whole days as a little-endian 32-bit integer.
  uint8_t mask[4] = {0, 0, 0, 0};
  const double date = header.creation_date;
  if (date > -2147483648.0 && date < 2147483648.0) {
    PutU32(mask, static_cast<uint32_t>(static_cast<int32_t>(date)));
  }
  for (size_t i = 0; i < kPasswordSize; ++i) {
    if ((page[kPasswordOffset + i] ^ mask[i % 4]) != 0) header.has_password = true;
  }

  if (header.database_key != 0) {
    return FileError(ErrorCode::kEncrypted, path,
                     "the database is encrypted; decrypt it in Access before opening it here");
  }
  if (header.has_password) {
    return FileError(ErrorCode::kEncrypted, path,
                     "the database has a password; remove it in Access before opening it here");
  }
  *out = header;
  return Status::Ok();
}

}  // namespace jet
