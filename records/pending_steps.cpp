#include "records/pending_steps.h"

#include <algorithm>

#include "values/whole_number.h"

Outcome<> PendingSteps::add(const StepTexts& texts) {
  if (count() >= kCapacity) {
    return fail(
        QStringLiteral("A new part takes at most %1 steps. This step was not taken; click DONE to "
                       "write the %1 steps entered.")
            .arg(kCapacity));
  }
  struct Box {
    const char* name;
    const QString* text;
    int16_t* target;
  };
  Step step;
  const Box boxes[] = {{"Process Plan ID", &texts.processPlanId, &step.processPlanId},
                       {"Operation", &texts.operation, &step.operation},
                       {"Machine", &texts.machine, &step.machine},
                       {"Machine Time", &texts.machineTime, &step.machineTime}};
  for (const Box& box : boxes) {
    const whole::Conversion converted = whole::fromText(*box.text);
    if (!converted) {
      return fail(
          QStringLiteral("The step was not taken: in the %1 box, %2. Correct it and click Add "
                         "Step again.")
              .arg(QLatin1String(box.name), whole::describeFailure(converted, *box.text)));
    }
    *box.target = *converted.value;
  }
  steps_.push_back(step);
  return {};
}

void PendingSteps::dropFirst(int n) {
  n = std::clamp(n, 0, count());
  steps_.erase(steps_.begin(), steps_.begin() + n);
}
