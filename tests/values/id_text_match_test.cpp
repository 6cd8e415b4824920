// The text comparison by which the screens find the records of the ID a box shows.
#include "values/id_text_match.h"

#include <gtest/gtest.h>

using jet::Value;

namespace {

TEST(IdTextMatch, ComparesTheStoredValuesTextCharacterForCharacter) {
  struct Case {
    const char* box;
    Value stored;
    bool matches;
  };
  const Case cases[] = {
      {"7", Value::Int(7), true},      {"07", Value::Int(7), false},
      {" 7", Value::Int(7), false},    {"7 ", Value::Int(7), false},
      {"7.0", Value::Int(7), false},   {"+7", Value::Int(7), false},
      {"-3", Value::Int(-3), true},    {"-0", Value::Int(0), false},
      {"0", Value::Int(0), true},      {"", Value::Int(0), false},
      {"", Value::Null(), false},      {"7", Value::Null(), false},
      {"7", Value::Text("7"), true},   {"a7", Value::Text("A7"), false},
      {" 7", Value::Text(" 7"), true}, {"99999999999999999999", Value::Int(7), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdTextMatch(QString::fromLatin1(c.box)).matches(c.stored), c.matches)
        << "box \"" << c.box << "\"";
  }
}

}  // namespace
