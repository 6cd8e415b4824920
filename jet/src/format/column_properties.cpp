// Decoding and encoding a property blob; see column_properties.h for its layout.
//
// Every length and position read from the blob is checked against what is left of the part
// that holds it (the blob, the chunk, the entry) before it is used, so a damaged blob gives an
// error and never a read outside it.
#include "format/column_properties.h"

#include <cstring>

#include "format/text_codec.h"
#include "util/coding.h"

namespace jet {

namespace {

// Sizes of the fixed parts.
constexpr size_t kChunkHeading = 6;  // length (4), kind (2)
constexpr size_t kOwnerHeading = 6;  // heading length (4), name length (2)
constexpr size_t kEntryHeading = 8;  // length (2), DDL (1), kind (1), name (2), value length (2)

std::string Utf8(std::string_view utf16) {
  return DecodeStoredText(reinterpret_cast<const uint8_t*>(utf16.data()), utf16.size());
}

class BlobReader {
 public:
  BlobReader(std::string_view blob, std::string_view table) : blob_(blob), table_(table) {}

  Result<TableProperties> Read() {
    TableProperties out;
    if (blob_.empty()) return out;
    if (blob_.size() < sizeof TableProperties::kMagic ||
        std::memcmp(blob_.data(), TableProperties::kMagic, sizeof TableProperties::kMagic) != 0) {
      return Damaged(0, "it does not start with the Jet 4 mark MR2");
    }
    size_t at = sizeof TableProperties::kMagic;
    while (at < blob_.size()) {
      if (blob_.size() - at < kChunkHeading) return Damaged(at, "a chunk heading is cut off");
      const uint32_t length = GetU32(blob_, at);
      const uint16_t kind = GetU16(blob_, at + 4);
      if (length < kChunkHeading || length > blob_.size() - at) {
        return Damaged(at, "a chunk claims " + std::to_string(length) + " bytes, " +
                               std::to_string(blob_.size() - at) + " are left");
      }
      const std::string_view chunk = blob_.substr(at, length);
      if (kind == TableProperties::kNamesChunk) {
        JET_RETURN_IF_ERROR(ReadNames(chunk, at));
      } else {
        JET_RETURN_IF_ERROR(ReadProperties(chunk, at, kind == TableProperties::kColumnChunk, &out));
      }
      at += length;
    }
    return out;
  }

 private:
  Status Damaged(size_t at, const std::string& what) const {
    return Status(ErrorCode::kCorrupt,
                  "table " + std::string(table_) +
                      ": the properties in its catalog row are damaged at byte " +
                      std::to_string(at) + ": " + what);
  }

  Status ReadNames(std::string_view chunk, size_t base) {
    names_.clear();
    size_t at = kChunkHeading;
    while (at < chunk.size()) {
      if (chunk.size() - at < 2) return Damaged(base + at, "a property name's length is cut off");
      const uint16_t length = GetU16(chunk, at);
      if (length > chunk.size() - at - 2)
        return Damaged(base + at, "a property name runs past its chunk");
      names_.push_back(Utf8(chunk.substr(at + 2, length)));
      at += 2 + length;
    }
    have_names_ = true;
    return Status::Ok();
  }

  Status ReadProperties(std::string_view chunk, size_t base, bool column, TableProperties* out) {
    if (chunk.size() < kChunkHeading + kOwnerHeading)
      return Damaged(base, "a properties chunk is cut off");
    const uint32_t heading = GetU32(chunk, kChunkHeading);
    const uint16_t name_length = GetU16(chunk, kChunkHeading + 4);
    if (heading < kOwnerHeading || heading > chunk.size() - kChunkHeading ||
        name_length > heading - kOwnerHeading) {
      return Damaged(base + kChunkHeading, "the owner's name runs past its chunk");
    }
    ColumnProperties props;
    props.column = Utf8(chunk.substr(kChunkHeading + kOwnerHeading, name_length));
    size_t at = kChunkHeading + heading;
    while (at < chunk.size()) {
      if (chunk.size() - at < kEntryHeading)
        return Damaged(base + at, "a property's heading is cut off");
      const uint16_t length = GetU16(chunk, at);
      const uint8_t kind = static_cast<uint8_t>(chunk[at + 3]);
      const uint16_t name = GetU16(chunk, at + 4);
      const uint16_t value_length = GetU16(chunk, at + 6);
      if (length < kEntryHeading || length > chunk.size() - at) {
        return Damaged(base + at, "a property claims " + std::to_string(length) + " bytes, " +
                                      std::to_string(chunk.size() - at) + " are left in its chunk");
      }
      if (value_length > length - kEntryHeading)
        return Damaged(base + at, "a property's value runs past it");
      if (!have_names_)
        return Damaged(base + at, "a property comes before the chunk of property names");
      if (name >= names_.size()) {
        return Damaged(base + at, "a property names entry " + std::to_string(name) + " of " +
                                      std::to_string(names_.size()) + " property names");
      }
      JET_RETURN_IF_ERROR(Take(names_[name], kind, chunk.substr(at + kEntryHeading, value_length),
                               base + at, &props));
      at += length;
    }
    if (column) out->columns.push_back(std::move(props));
    return Status::Ok();
  }

  // Keeps the value of a property the engine enforces; skips every other one.
  Status Take(const std::string& name, uint8_t kind, std::string_view value, size_t at,
              ColumnProperties* props) {
    const bool yes_no = NamesEqual(name, "Required") || NamesEqual(name, "AllowZeroLength");
    if (yes_no) {
      if (kind != TableProperties::kYesNoValue || value.size() != 1) {
        return Damaged(at, "property " + name + " is not a Yes/No value");
      }
      const bool yes = value[0] != 0;
      (NamesEqual(name, "Required") ? props->required : props->allow_zero_length) = yes;
    } else if (NamesEqual(name, "DefaultValue")) {
      if (kind != TableProperties::kTextValue && kind != TableProperties::kMemoValue) {
        return Damaged(at, "property DefaultValue is not text");
      }
      props->default_value = Utf8(value);
    }
    return Status::Ok();
  }

  std::string_view blob_;
  std::string_view table_;
  std::vector<std::string> names_;
  bool have_names_ = false;
};

}  // namespace

Result<TableProperties> TableProperties::Parse(std::string_view blob, std::string_view table) {
  return BlobReader(blob, table).Read();
}

const ColumnProperties* TableProperties::Find(std::string_view name) const {
  for (const ColumnProperties& c : columns) {
    if (NamesEqual(c.column, name)) return &c;
  }
  return nullptr;
}

namespace {

void PutChunk(std::string* out, uint16_t kind, const std::string& body) {
  AppendU32(*out, static_cast<uint32_t>(kChunkHeading + body.size()));
  AppendU16(*out, kind);
  *out += body;
}

}  // namespace

std::string TableProperties::Encode() const {
  std::vector<std::string> names;
  auto name_of = [&names](const char* name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return i;
    names.push_back(name);
    return names.size() - 1;
  };
  std::vector<std::string> chunks;
  for (const ColumnProperties& c : columns) {
    std::string entries;
    auto put = [&](const char* name, uint8_t kind, const std::string& value) {
      AppendU16(entries, static_cast<uint16_t>(kEntryHeading + value.size()));
      entries.push_back(1);  // the engine's own property
      entries.push_back(static_cast<char>(kind));
      AppendU16(entries, static_cast<uint16_t>(name_of(name)));
      AppendU16(entries, static_cast<uint16_t>(value.size()));
      entries += value;
    };
    if (c.default_value) put("DefaultValue", kMemoValue, EncodeUtf16(*c.default_value));
    if (c.required) put("Required", kYesNoValue, std::string(1, *c.required ? '\1' : '\0'));
    if (c.allow_zero_length)
      put("AllowZeroLength", kYesNoValue, std::string(1, *c.allow_zero_length ? '\1' : '\0'));
    if (entries.empty()) continue;
    const std::string owner = EncodeUtf16(c.column);
    std::string body;
    AppendU32(body, static_cast<uint32_t>(kOwnerHeading + owner.size()));
    AppendU16(body, static_cast<uint16_t>(owner.size()));
    body += owner;
    chunks.push_back(body + entries);
  }
  if (chunks.empty()) return "";
  std::string names_body;
  for (const std::string& n : names) {
    const std::string utf16 = EncodeUtf16(n);
    AppendU16(names_body, static_cast<uint16_t>(utf16.size()));
    names_body += utf16;
  }
  std::string out(kMagic, sizeof kMagic);
  PutChunk(&out, kNamesChunk, names_body);
  for (const std::string& body : chunks) PutChunk(&out, kColumnChunk, body);
  return out;
}

}  // namespace jet
