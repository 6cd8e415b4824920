// Text sort keys; see text_sort_key.h.
#include "text_sort_key.h"

#include <array>
#include <cstdint>

namespace jet {

namespace {

// Weights (one or two bytes) for the characters known, indexed by ASCII code; empty when
// unknown. Upper and lower case share a weight.
struct Weight {
  uint8_t bytes[2] = {0, 0};
  uint8_t length = 0;
};

constexpr std::array<Weight, 128> BuildWeights() {
  std::array<Weight, 128> w{};
  // Letters; K, W and Z have no weight confirmed and are left out.
  constexpr struct {
    char letter;
    uint8_t weight;
  } kLetters[] = {{'A', 0x4A}, {'B', 0x4C}, {'C', 0x4D}, {'D', 0x4F}, {'E', 0x51},
                  {'F', 0x53}, {'G', 0x55}, {'H', 0x57}, {'I', 0x59}, {'J', 0x5B},
                  {'L', 0x5E}, {'M', 0x60}, {'N', 0x62}, {'O', 0x64}, {'P', 0x66},
                  {'Q', 0x68}, {'R', 0x69}, {'S', 0x6B}, {'T', 0x6D}, {'U', 0x6F},
                  {'V', 0x71}, {'X', 0x75}, {'Y', 0x76}};
  for (const auto& l : kLetters) {
    w[static_cast<unsigned char>(l.letter)] = Weight{{l.weight, 0}, 1};
    w[static_cast<unsigned char>(l.letter - 'A' + 'a')] = Weight{{l.weight, 0}, 1};
  }
  w['1'] = Weight{{0x38, 0}, 1};
  w['2'] = Weight{{0x3A, 0}, 1};
  w['3'] = Weight{{0x3C, 0}, 1};
  w['_'] = Weight{{0x2B, 0x03}, 2};
  w[' '] = Weight{{0x07, 0}, 1};  // inside a text; trailing blanks are not part of the key
  return w;
}

constexpr std::array<Weight, 128> kWeights = BuildWeights();

constexpr uint8_t kEndOfCharacters = 0x01;
constexpr uint8_t kEndOfValue = 0x00;

// A printable form of a refused character for the message.
std::string Describe(std::string_view utf8, size_t at) {
  size_t len = 1;
  const auto c = static_cast<unsigned char>(utf8[at]);
  if (c >= 0xF0) len = 4;
  else if (c >= 0xE0) len = 3;
  else if (c >= 0xC0) len = 2;
  return "'" + std::string(utf8.substr(at, len)) + "'";
}

}  // namespace

Status AppendTextSortKey(std::string_view utf8, std::string_view column, std::string* out) {
  size_t end = utf8.size();
  while (end > 0 && utf8[end - 1] == ' ') --end;
  for (size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const Weight* w = c < 128 ? &kWeights[c] : nullptr;
    if (w == nullptr || w->length == 0) {
      return Status(ErrorCode::kUnsupported,
                    "column " + std::string(column) + ": the character " + Describe(utf8, i) +
                        " of \"" + std::string(utf8) +
                        "\" has no known place in the index's sort order; the value is not "
                        "written");
    }
    out->append(reinterpret_cast<const char*>(w->bytes), w->length);
  }
  out->push_back(static_cast<char>(kEndOfCharacters));
  out->push_back(static_cast<char>(kEndOfValue));
  return Status::Ok();
}

}  // namespace jet
