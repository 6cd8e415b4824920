#include "simulator/number_line.h"

namespace simulator {

namespace {

constexpr long kSmallest = -32768;  // the writing program's numbers are 16-bit signed
constexpr long kLargest = 32767;

ErrorMessage at(const std::string& fileName, std::size_t column, const std::string& what) {
  return ErrorMessage{fileName + ", column " + std::to_string(column) + ": " + what};
}

std::string shown(char c) {
  if (c == '\r') return "a carriage return";
  if (c == '\n') return "a line feed";
  if (c == ' ') return "a space";
  if (c == '\t') return "a tab";
  if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
    return "a byte that is not printable ASCII";
  }
  return std::string("'") + c + "'";
}

}  // namespace

std::string numberPosition(const std::string& fileName, std::size_t index, const NumberAt& number) {
  return fileName + ", number " + std::to_string(index + 1) + " (column " +
         std::to_string(number.column) + ")";
}

ValueOrFailure<std::vector<NumberAt>> readNumberLine(std::string_view content,
                                                     const std::string& fileName) {
  const std::size_t end = content.find("\r\n");
  if (end == std::string_view::npos) {
    const std::size_t lf = content.find('\n');
    if (lf != std::string_view::npos) {
      return at(fileName, lf + 1, "the line ends with a bare line feed; it must end with CR LF");
    }
    return ErrorMessage{fileName +
                        ": the line does not end with CR LF (the file may be cut short)"};
  }
  if (end + 2 != content.size()) {
    return at(fileName, end + 3, "text after the end of the line; the file must hold one line");
  }
  const std::string_view line = content.substr(0, end);

  std::vector<NumberAt> numbers;
  if (line.empty()) return numbers;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    bool negative = false;
    if (i < line.size() && line[i] == '-') {
      negative = true;
      ++i;
    }
    const std::size_t digitsStart = i;
    long value = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
      if (value <= kLargest + 1) value = value * 10 + (line[i] - '0');
      ++i;
    }
    const std::size_t digits = i - digitsStart;
    if (digits == 0) {
      if (i < line.size() && line[i] != ',') {
        return at(fileName, i + 1, shown(line[i]) + " where a number should begin");
      }
      return at(fileName, i + 1, "a number is missing (two commas in a row, or a comma at an end)");
    }
    if (digits > 1 && line[digitsStart] == '0') {
      return at(fileName, start + 1, "a number with a leading zero");
    }
    if (negative && value == 0) return at(fileName, start + 1, "a negative zero");
    if (negative) value = -value;
    if (value < kSmallest || value > kLargest) {
      return at(fileName, start + 1,
                std::string(line.substr(start, i - start)) + " is outside -32768..32767");
    }
    numbers.push_back(NumberAt{static_cast<int>(value), start + 1});
    if (i == line.size()) break;
    if (line[i] != ',')
      return at(fileName, i + 1, shown(line[i]) + " after a number; expected ','");
    ++i;
    if (i == line.size()) return at(fileName, i, "a comma at the end of the line");
  }
  return numbers;
}

}  // namespace simulator
