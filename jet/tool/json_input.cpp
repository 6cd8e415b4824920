// JSON object input for the write commands; see json_input.h.
#include "json_input.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "utf8_check.h"

namespace mdbtool {

namespace {

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // The blanks of the C locale's isspace, tested in place: the reading of a bulk insert
  // passes over them between every member.
  static bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  // Whether none of the eight bytes at `p` is '"', '\\' or below 0x20 (the usual tests for a
  // zero byte and for a byte below a bound, which never miss one).
  static bool PlainWord(const char* p) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    uint64_t w = 0;
    std::memcpy(&w, p, 8);
    auto zero_byte = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    const uint64_t control = (w - kOnes * 0x20) & ~w & kHigh;
    return (control | zero_byte(w ^ (kOnes * '"')) | zero_byte(w ^ (kOnes * '\\'))) == 0;
  }

  void SkipBlanks() {
    while (i_ < s_.size() && Blank(s_[i_])) ++i_;
  }
  bool AtEnd() {
    SkipBlanks();
    return i_ == s_.size();
  }
  bool Take(char c) {
    SkipBlanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  size_t at() const { return i_; }

  bool String(std::string* out) {
    SkipBlanks();
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    out->clear();
    while (i_ < s_.size()) {
      // A run of plain characters goes over whole, eight bytes at a time while none of them is
      // a quote, a backslash or a control character.
      size_t plain = i_;
      while (plain + 8 <= s_.size() && PlainWord(s_.data() + plain)) plain += 8;
      while (plain < s_.size() && s_[plain] != '"' && s_[plain] != '\\' &&
             static_cast<unsigned char>(s_[plain]) >= 0x20) {
        ++plain;
      }
      out->append(s_.data() + i_, plain - i_);
      i_ = plain;
      if (i_ >= s_.size()) break;
      const char c = s_[i_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"':
          out->push_back('"');
          break;
        case '\\':
          out->push_back('\\');
          break;
        case '/':
          out->push_back('/');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && i_ + 1 < s_.size() && s_[i_] == '\\' &&
              s_[i_ + 1] == 'u') {
            i_ += 2;
            uint32_t low = 0;
            if (!Hex4(&low) || low < 0xDC00 || low >= 0xE000) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          // Half a surrogate pair names no character.
          if (cp >= 0xD800 && cp < 0xE000) return false;
          AppendUtf8(cp, out);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool Value(jet::Value* out) {
    SkipBlanks();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '"') {
      std::string text;
      if (!String(&text)) return false;
      *out = jet::Value::Text(std::move(text));
      return true;
    }
    if (c == '-' || Digit(c)) return Number(out);
    if (Word("null")) {
      *out = jet::Value::Null();
      return true;
    }
    if (Word("true")) {
      *out = jet::Value::Bool(true);
      return true;
    }
    if (Word("false")) {
      *out = jet::Value::Bool(false);
      return true;
    }
    return Number(out);
  }

 private:
  bool Number(jet::Value* out) {
    const size_t start = i_;
    if (s_[i_] == '-') ++i_;
    bool whole = true;
    while (i_ < s_.size() && (Digit(s_[i_]) || s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E' ||
                              s_[i_] == '+' || s_[i_] == '-')) {
      if (!Digit(s_[i_])) whole = false;
      ++i_;
    }
    const std::string_view number = s_.substr(start, i_ - start);
    if (number.empty() || number == "-") return false;
    if (whole) {
      int64_t v = 0;
      auto r = std::from_chars(number.data(), number.data() + number.size(), v);
      if (r.ec == std::errc() && r.ptr == number.data() + number.size()) {
        *out = jet::Value::Int(v);
        return true;
      }
    }
    double d = 0;
    auto r = std::from_chars(number.data(), number.data() + number.size(), d);
    if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return false;
    *out = jet::Value::Double(d);
    return true;
  }
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool Hex4(uint32_t* out) {
    if (i_ + 4 > s_.size()) return false;
    *out = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      int v = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
              : (h >= 'a' && h <= 'f')                    ? h - 'a' + 10
              : (h >= 'A' && h <= 'F')                    ? h - 'A' + 10
                                                          : -1;
      if (v < 0) return false;
      *out = *out << 4 | static_cast<uint32_t>(v);
    }
    return true;
  }
  static void AppendUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | cp >> 6));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | cp >> 12));
      out->push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | cp >> 18));
      out->push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  std::string_view s_;
  size_t i_ = 0;
};

bool FromHex(const std::string& hex, std::string* out) {
  if (hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    auto digit = [](char h) {
      return std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
             : (h >= 'a' && h <= 'f')                    ? h - 'a' + 10
             : (h >= 'A' && h <= 'F')                    ? h - 'A' + 10
                                                         : -1;
    };
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi << 4 | lo));
  }
  return true;
}

}  // namespace

bool ParseRow(std::string_view json, const jet::TableDef& table, jet::NamedValues* out,
              std::string* error, ColumnMemo* memo) {
  out->clear();
  if (std::string fault = Utf8Fault(json); !fault.empty()) {
    *error = fault;
    return false;
  }
  Parser p(json);
  // Positions in the table, to refuse a column named twice: on the stack for a table of at most
  // 256 columns (a Jet table has 255 at most), so that reading a row allocates nothing here.
  uint64_t few_named[4] = {};
  std::vector<bool> many_named(table.columns.size() > 256 ? table.columns.size() : 0, false);
  auto named_before = [&](size_t pos) {
    if (!many_named.empty()) {
      const bool was = many_named[pos];
      many_named[pos] = true;
      return was;
    }
    const uint64_t bit = uint64_t{1} << (pos % 64);
    const bool was = (few_named[pos / 64] & bit) != 0;
    few_named[pos / 64] |= bit;
    return was;
  };
  std::set<std::string> others;
  auto fail = [&](const std::string& what) {
    *error = what + " at character " + std::to_string(p.at() + 1);
    return false;
  };
  if (!p.Take('{')) return fail("expected a JSON object");
  if (!p.Take('}')) {
    do {
      std::string name;
      if (!p.String(&name)) return fail("expected a column name");
      if (!p.Take(':')) return fail("expected ':'");
      jet::Value v;
      if (!p.Value(&v)) return fail("expected a value for " + name);
      const size_t place = out->size();
      int pos = memo != nullptr ? memo->Recall(place, name) : -2;
      if (pos == -2) {
        pos = table.ColumnIndex(name);
        if (memo != nullptr) memo->Note(place, name, pos);
      }
      const bool twice =
          pos >= 0 ? named_before(static_cast<size_t>(pos)) : !others.insert(name).second;
      if (twice) {
        *error = "column " + name + " is named twice in the object";
        return false;
      }
      if (pos >= 0 && v.kind() == jet::Value::Kind::kText &&
          (table.columns[pos].type == jet::ColumnType::kBinary ||
           table.columns[pos].type == jet::ColumnType::kOle)) {
        std::string bytes;
        if (!FromHex(v.text(), &bytes)) {
          *error = "column " + name + ": \"" + v.text() + "\" is not hex digits";
          return false;
        }
        v = jet::Value::Bytes(std::move(bytes));
      }
      out->emplace_back(std::move(name), std::move(v));
    } while (p.Take(','));
    if (!p.Take('}')) return fail("expected ',' or '}'");
  }
  if (!p.AtEnd()) return fail("text after the object");
  return true;
}

}  // namespace mdbtool
