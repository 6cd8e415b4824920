#include "experiment/replication_seed.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <string>

namespace experiment {

std::uint64_t replicationSeed(std::uint64_t experimentSeed, int replication) {
  const std::string text =
      "ostrevan-experiment:" + std::to_string(experimentSeed) + ":" + std::to_string(replication);
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
  std::uint64_t seed = 0;
  for (int i = 0; i < 8; ++i) seed = (seed << 8) | static_cast<unsigned char>(digest[i]);
  return seed;
}

}  // namespace experiment
