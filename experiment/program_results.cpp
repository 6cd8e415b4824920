/*
 * Turns the JSON text of one run's results into RunFigures, checking each value before it is
 * stored. The two small readers at the top accept a count or a time and report anything else as
 * false, which figuresFromResults turns into a failure naming the field. The first bad value ends
 * the reading, so a caller gets either complete figures or a message, never a partly filled
 * record.
 */
#include "experiment/program_results.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace experiment {

namespace {

// Counts are JSON numbers; they must be whole and exact as doubles (below 2^53).
bool wholeNumber(const QJsonValue& value, std::int64_t* out) {
  if (!value.isDouble()) return false;
  const double d = value.toDouble();
  // Written as a negated range so that NaN, which fails every comparison, is refused too. 3.0
  // passes as 3; 3.5 and -1 do not.
  if (!(d >= 0 && d <= 9007199254740992.0) || std::floor(d) != d) return false;
  *out = static_cast<std::int64_t>(d);
  return true;
}

// Zero is a valid time; a missing field is not a double and is refused by the first test.
bool time(const QJsonValue& value, double* out) {
  if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0) return false;
  *out = value.toDouble();
  return true;
}

}  // namespace

Outcome<RunFigures> figuresFromResults(const std::string& json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  if (error.error != QJsonParseError::NoError) {
    return failure("not JSON at character " + std::to_string(error.offset) + ": " +
                   error.errorString().toStdString());
  }
  if (!document.isObject()) return failure("not a JSON object");
  const QJsonObject top = document.object();
  RunFigures figures;
  if (!wholeNumber(top["partsFinished"], &figures.parts))
    return failure("partsFinished is missing or not a whole number");
  if (!time(top["makespan"], &figures.makespan))
    return failure("makespan is missing or not a time of 0 or more");
  if (!top["partTypes"].isArray()) return failure("partTypes is missing or not a list");
  const QJsonArray types = top["partTypes"].toArray();
  for (qsizetype k = 0; k < types.size(); ++k) {
    const std::string at = "partTypes[" + std::to_string(k) + "].";
    // An entry that is no object converts to an empty one, so it is refused just below with its
    // position, as in "partTypes[2].finished is missing".
    const QJsonObject type = types[k].toObject();
    std::int64_t finished = 0;
    double total = 0;
    if (!wholeNumber(type["finished"], &finished))
      return failure(at + "finished is missing or not a whole number");
    if (!time(type["totalFlowTime"], &total))
      return failure(at + "totalFlowTime is missing or not a time of 0 or more");
    figures.finished.push_back(finished);
    figures.totalFlowTime.push_back(total);
  }
  if (!top["machines"].isArray()) return failure("machines is missing or not a list");
  const QJsonArray machines = top["machines"].toArray();
  for (qsizetype i = 0; i < machines.size(); ++i) {
    const std::string at = "machines[" + std::to_string(i) + "].";
    const QJsonObject machine = machines[i].toObject();
    double working = 0;
    double repair = 0;
    std::int64_t breakdowns = 0;
    if (!time(machine["workingTime"], &working))
      return failure(at + "workingTime is missing or not a time of 0 or more");
    if (!time(machine["repairTime"], &repair))
      return failure(at + "repairTime is missing or not a time of 0 or more");
    if (!wholeNumber(machine["breakdowns"], &breakdowns))
      return failure(at + "breakdowns is missing or not a whole number");
    // The three vectors grow together and stay the same length, with machine m at index m - 1. The
    // JSON report relies on this when it reads breakdowns by the index of workingTime.
    figures.workingTime.push_back(working);
    figures.repairTime.push_back(repair);
    figures.breakdowns.push_back(breakdowns);
  }
  return figures;
}

}  // namespace experiment
