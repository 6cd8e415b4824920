// The database definition page (page 0): what format the file is in and whether it is protected.
//
// Layout of the fields read here (offsets from the start of page 0):
//   0x00  4 bytes  magic 00 01 00 00
//   0x04 16 bytes  format name, "Standard Jet DB\0" (Jet) or "Standard ACE DB\0" (ACE)
//   0x14  4 bytes  engine version: 0 Jet 3, 1 Jet 4, 2 and higher the ACE formats
//   0x18 128 bytes masked with a fixed RC4 stream (Jet 4); inside it:
//     0x3C  2 bytes  default code page
//     0x3E  4 bytes  database key: non-zero when the pages are encrypted
//     0x42 40 bytes  database password, UTF-16, additionally XORed with a 4-byte mask made from
//                    the whole-day part of the creation date; all zero when there is none
//     0x6E  4 bytes  default sort order
//     0x72  8 bytes  creation date (days since 1899-12-30, as a double)
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "format/page_format.h"
#include "jet/status.h"

namespace jet {

struct HeaderPage {
  // Engine versions at offset 0x14.
  static constexpr uint32_t kVersionJet3 = 0;
  static constexpr uint32_t kVersionJet4 = 1;

  static constexpr size_t kMagicOffset = 0x00;
  static constexpr size_t kFormatNameOffset = 0x04;
  static constexpr size_t kVersionOffset = 0x14;
  static constexpr size_t kMaskedOffset = 0x18;
  static constexpr size_t kMaskedSize = 128;
  static constexpr size_t kCodePageOffset = 0x3C;
  static constexpr size_t kDatabaseKeyOffset = 0x3E;
  static constexpr size_t kPasswordOffset = 0x42;
  static constexpr size_t kPasswordSize = 40;
  static constexpr size_t kSortOrderOffset = 0x6E;
  static constexpr size_t kCreationDateOffset = 0x72;

  // The RC4 key of the header mask: the constant 0x6B39DAC7, stored little-endian.
  static constexpr std::array<uint8_t, 4> kMaskKey = {0xC7, 0xDA, 0x39, 0x6B};

  uint32_t version = 0;        // engine version byte
  uint16_t code_page = 0;      // default code page (1252 in files from Western systems)
  uint32_t database_key = 0;   // non-zero: encrypted pages
  bool has_password = false;   // a database password is set
  uint32_t sort_order = 0;     // default text collation
  double creation_date = 0.0;  // days since 1899-12-30

  // Decodes page 0 and refuses what the engine cannot read: not a database (kNotADatabase), a
  // Jet 3 or ACE file (kUnsupportedFormat), an encrypted or password-protected one (kEncrypted).
  // `path` names the file in the messages.
  static Status DecodeFrom(const uint8_t* page, std::string_view path, HeaderPage* out);

  // Undoes (or applies) the RC4 mask of the header region in a copy of page 0.
  static void ToggleMask(uint8_t* page);
};

}  // namespace jet
