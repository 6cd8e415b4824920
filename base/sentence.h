// Putting reasons into messages: a reason given as a sentence of its own is set inside another
// sentence without its full stop, and a clause that ends a message gets one.
#pragma once

#include <QString>

namespace sentence {

// The reason without its closing full stops, to be set inside a sentence.
inline QString inner(QString reason) {
  while (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  return reason;
}

// The text ended by a full stop, unless it already ends as a sentence does.
inline QString closed(QString text) {
  if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) &&
      !text.endsWith(QLatin1Char('?')))
    text += QLatin1Char('.');
  return text;
}

}  // namespace sentence
