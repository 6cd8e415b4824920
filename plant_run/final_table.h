// The run table FINAL as the Run Simulation screen reads it: its records split into part types
// by the hundreds of PROCESS_PLAN_ID, each part type's steps turned into machine masks, times and
// plan numbers for the simulator's input files.
//
// The records of one part type must stand together, part types in ascending order from 1, at
// most 10 part types of at most 10 steps each, every step on a machine from 1 to 10. A run table
// that breaks any of this is refused as a whole, naming the first record at fault, before any
// file is written: writing files from half of it would hand the simulator a run that nobody
// chose.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/outcome.h"
#include "values/whole_number.h"

namespace finaltable {

inline constexpr int kMaxPartTypes = 10;
inline constexpr int kMaxSteps = 10;  // steps of one part type
inline constexpr int kMaxMachine = 10;

// One field of a record, read as a 16-bit whole number.
struct WholeField {
  std::optional<int16_t> value;  // set when the stored value converts
  decimalreading::ReadFailure failure = decimalreading::ReadFailure::kNone;
  QString text;  // the stored value's text form, for messages

  static WholeField of(int16_t v);
  static WholeField empty();
  // Converts a stored value's text form by the program's whole-number rule.
  static WholeField fromText(const QString& text);
};

// The three fields of a FINAL record that the input files use.
struct Record {
  WholeField processPlanId;
  WholeField machineId;
  WholeField machineTime;
};

// One step of a part type, as the input files carry it.
struct Step {
  int16_t mask = 0;  // 2 to the power (machine - 1)
  int16_t time = 0;  // MACHINE_TIME
  int16_t plan = 0;  // PROCESS_PLAN_ID modulo 100
  bool operator==(const Step&) const = default;
};

struct PartType {
  int16_t index = 0;  // the combination index, from 1
  std::vector<Step> steps;
};

// Part types 1 up to the highest index in the run table, an index without records holding no
// steps; or the refusal, a complete sentence for the user.
using Collection = Outcome<std::vector<PartType>>;

// Takes FINAL's records one at a time in table order. add() returns false once the run table is
// refused, so a caller reading a long table can stop there.
class Collector {
 public:
  bool add(const Record& record);
  Collection finish() &&;

 private:
  bool refuse(QString reason);

  std::vector<PartType> partTypes_;
  QString refusal_;       // set once the run table is refused
  int recordNumber_ = 0;  // 1-based position of the record being added
};

// Collects a whole table at once.
Collection collectPartTypes(const std::vector<Record>& records);

// "Record 3 of the run table FINAL": how messages name a record.
QString recordName(int recordNumber);

// Why a field did not convert, as the end of a sentence naming the record: "has no MACHINE_ID",
// "has MACHINE_ID "abc", which is not a number", ...
QString fieldFault(const char* fieldName, const WholeField& field);

}  // namespace finaltable
