// Page 0 of a new Jet 4 file.
//
// The page names the format ("Standard Jet DB", version byte 1 for Jet 4) and holds, in a region
// masked with RC4 under a key every reader knows, the code page, the page encryption key (zero:
// pages are not encrypted), the database password (empty, itself masked with the creation
// date), the default sort order and the creation date. Fields whose meaning is not known are
// given the values every freshly created Jet 4 file carries.
#include "create/create_header.h"

#include "format/rc4.h"

#include <cmath>

namespace jet::create {

namespace {

constexpr char kFormatName[] = "Standard Jet DB";  // 15 characters and a NUL, at 0x04
constexpr uint8_t kJet4Version = 0x01;             // at 0x14; 0 is Jet 3, 2 and up are ACE

// The masked region: 128 bytes from 0x18, key 0x6B39DAC7 (stored little-endian).
constexpr size_t kMaskedStart = 0x18;
constexpr size_t kMaskedSize = 128;
constexpr uint8_t kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};

// Offsets inside the page (all inside the masked region unless noted).
constexpr size_t kFixedWords = 0x18;   // six words 0x100, 0x101, 2, 3, 4, 5: always so
constexpr size_t kCodePage = 0x3C;     // u16: the database code page
constexpr size_t kDatabaseKey = 0x3E;  // u32: page encryption key, zero when not encrypted
constexpr size_t kPassword = 0x42;     // 40 bytes: UTF-16 password XOR the date mask
constexpr size_t kPasswordSize = 40;
constexpr size_t kSortOrder = 0x6E;     // u32: default text sort order
constexpr size_t kCreationDate = 0x72;  // double: creation date, also the password mask
constexpr size_t kEngineTag = 0x98;     // unmasked: u32 0x654 and the text "4.0"
constexpr size_t kLockTable = 0xE00;    // unmasked: 256 words, 0x0101 then 0x0100 each

constexpr uint16_t kCodePage1252 = 1252;
constexpr uint32_t kGeneralSortOrder = 0x0409;  // "General": US English, version 0

}  // namespace

PageImage EncodeHeaderPage(double created_days) {
  PageImage page(kPageSize, '\0');
  PutU8(page, 0x01, 0x01);
  PutBytes(page, 0x04, std::string_view(kFormatName, sizeof kFormatName));
  PutU8(page, 0x14, kJet4Version);

  static constexpr uint32_t kWords[] = {0x100, 0x101, 2, 3, 4, 5};
  for (size_t i = 0; i < 6; ++i) PutU32(page, kFixedWords + 4 * i, kWords[i]);
  PutU16(page, kCodePage, kCodePage1252);
  PutU32(page, kDatabaseKey, 0);

  // An empty password is stored as the mask alone: the whole days of the creation date, as a
  // 32-bit number, repeated over the 40 bytes.
  const auto mask = static_cast<uint32_t>(static_cast<int64_t>(std::floor(created_days)));
  for (size_t i = 0; i < kPasswordSize; i += 4) PutU32(page, kPassword + i, mask);
  PutU32(page, kSortOrder, kGeneralSortOrder);
  std::string date;
  AppendDouble(date, created_days);
  PutBytes(page, kCreationDate, date);

  Rc4Apply(kMaskKey, sizeof kMaskKey, reinterpret_cast<uint8_t*>(page.data()) + kMaskedStart,
           kMaskedSize);

  PutU32(page, kEngineTag, 0x654);
  PutBytes(page, kEngineTag + 4, std::string_view("4.0", 4));
  PutU16(page, kLockTable, 0x0101);
  for (size_t i = 1; i < 256; ++i) PutU16(page, kLockTable + 2 * i, 0x0100);
  return page;
}

}  // namespace jet::create
