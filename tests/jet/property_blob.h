// Builds property blobs (the LvProp value of a catalog row) for the engine's tests, and puts one
// on a table of a file through the engine's own writes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/file_database.h"
#include "format/text_codec.h"
#include "jet/database.h"

namespace jet_test {

class PropertyBlob {
 public:
  struct Entry {
    std::string name;
    uint8_t kind;  // a column type code: 1 Yes/No, 12 Memo
    std::string value;
  };
  static Entry Text(std::string name, std::string_view utf8) {
    return {std::move(name), 12, jet::EncodeUtf16(utf8)};
  }
  static Entry YesNo(std::string name, bool yes) {
    return {std::move(name), 1, std::string(1, yes ? '\1' : '\0')};
  }

  // A chunk of properties: the table's own (owner empty, kind 0) or a column's (kind 1).
  PropertyBlob& Chunk(const std::string& owner, const std::vector<Entry>& entries) {
    std::string body;
    const std::string name = jet::EncodeUtf16(owner);
    Put32(&body, static_cast<uint32_t>(6 + name.size()));
    Put16(&body, static_cast<uint16_t>(name.size()));
    body += name;
    for (const Entry& e : entries) {
      Put16(&body, static_cast<uint16_t>(8 + e.value.size()));
      body.push_back('\1');
      body.push_back(static_cast<char>(e.kind));
      Put16(&body, NameIndex(e.name));
      Put16(&body, static_cast<uint16_t>(e.value.size()));
      body += e.value;
    }
    chunks_.push_back({owner.empty() ? uint16_t{0} : uint16_t{1}, body});
    return *this;
  }

  std::string Bytes() const {
    std::string out("MR2\0", 4);
    std::string names;
    for (const std::string& n : names_) {
      const std::string utf16 = jet::EncodeUtf16(n);
      Put16(&names, static_cast<uint16_t>(utf16.size()));
      names += utf16;
    }
    AppendChunk(&out, 0x80, names);
    for (const auto& [kind, body] : chunks_) AppendChunk(&out, kind, body);
    return out;
  }

 private:
  static void Put16(std::string* s, uint16_t v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8));
  }
  static void Put32(std::string* s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
  }
  static void AppendChunk(std::string* out, uint16_t kind, const std::string& body) {
    Put32(out, static_cast<uint32_t>(6 + body.size()));
    Put16(out, kind);
    *out += body;
  }
  uint16_t NameIndex(const std::string& name) {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return static_cast<uint16_t>(i);
    names_.push_back(name);
    return static_cast<uint16_t>(names_.size() - 1);
  }

  std::vector<std::string> names_;
  std::vector<std::pair<uint16_t, std::string>> chunks_;
};

// The RowId of a table's row in MSysObjects, or a status saying why there is none.
inline jet::Result<jet::RowId> CatalogRowOf(jet::Database& db, const std::string& table) {
  auto cursor = db.OpenCursor("MSysObjects");
  if (!cursor.ok()) return cursor.status();
  jet::Cursor& c = **cursor;
  const int name = c.table().ColumnIndex("Name"), type = c.table().ColumnIndex("Type");
  for (; !c.at_end(); (void)c.MoveNext()) {
    auto n = c.Get(name);
    int64_t t = 0;
    if (n.ok() && n->text() == table && c.GetInt(type, &t) && t == 1) return c.row_id();
  }
  return jet::Status(jet::ErrorCode::kNotFound, "no catalog row for " + table);
}

// The raw LvProp value of a table's catalog row (empty when null).
inline std::string PropertiesOf(jet::Database& db, const std::string& table) {
  auto row = CatalogRowOf(db, table);
  if (!row.ok()) return "";
  auto cursor = db.OpenCursor("MSysObjects");
  if (!cursor.ok() || !(*cursor)->MoveTo(*row).ok()) return "";
  auto value = (*cursor)->Get((*cursor)->table().ColumnIndex("LvProp"));
  return value.ok() && !value->is_null() ? value->text() : "";
}

// Stores `blob` as the properties of `table` in the file at `path` (through a handle of its own,
// so that the caller's next handle reads the catalog afresh).
inline jet::Status SetProperties(const std::string& path, const std::string& table,
                                 const std::string& blob) {
  auto db = jet::Database::Open(path, jet::OpenMode::kReadWrite);
  if (!db.ok()) return db.status();
  auto row = CatalogRowOf(**db, table);
  if (!row.ok()) return row.status();
  // The engine's writes refuse system tables; the test writes as the product would.
  return static_cast<jet::FileDatabase&>(**db).UpdateSystemRow(
      "MSysObjects", *row, {{"LvProp", jet::Value::Bytes(blob)}});
}

}  // namespace jet_test
