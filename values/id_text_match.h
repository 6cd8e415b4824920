// IdTextMatch: does a stored identifier equal the ID a screen shows, compared as text?
//
// The screens find the records of the ID in one of their text boxes by writing the stored value
// in its text form (a whole number as its decimal digits) and comparing that with the box's text
// character for character: a stored 7 matches "7", never "07", " 7" or "7.0". A record without
// a value (a null) matches nothing, not even an empty text.
//
// Scans over many rows take the fast path: a whole number's text form is always canonical
// decimal digits, so it can match only a box whose text is such a form, and then exactly when
// the numbers are equal. No text has to be built per row.
#pragma once

#include <QString>
#include <cstdint>

#include "jet/value.h"

class IdTextMatch {
 public:
  explicit IdTextMatch(const QString& boxText);

  const QString& text() const { return text_; }

  // A whole number stored in the field.
  bool matchesInt(int64_t stored) const { return isWholeNumberText_ && stored == number_; }
  // Any stored value, through its text form.
  bool matches(const jet::Value& stored) const;

 private:
  QString text_;
  bool isWholeNumberText_ = false;  // the text is some whole number's text form
  int64_t number_ = 0;
};
