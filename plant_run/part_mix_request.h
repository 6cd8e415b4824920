// What the Cell / Part-Type Selection screen hands a part-mix experiment: the cell it has
// selected, the legal parts it lists, the number of part types typed so far, and the way back.
// Plain data, so that the experiment's window needs nothing of the screen itself.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

struct PartMixRequest {
  QString cell;            // the cell's ID as the screen shows it ("4")
  QString description;     // its CELL_DESCRIPTION as shown
  QStringList legalParts;  // the list of legal parts, as the screen lists them
  QString typedCount;      // the number of part types as typed; may be empty
  // Hands a combination back to the screen: its number typed and submitted, and each part
  // chosen with "Select Part Type", in order. Does nothing once the screen is gone.
  std::function<void(const std::vector<int16_t>& parts)> useMix;
};
