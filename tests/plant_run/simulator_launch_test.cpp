// Really starting "clear" and "plant" from a temporary "c:/files": both run, clear first and
// without arguments, plant with exactly the arguments gathered, none of them seen by a shell.
#include "plant_run/simulator_launch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "base/paths.h"

namespace {

// Each stand-in writes its process id and its arguments, NUL-separated, then renames the file
// into place so that a reader never sees half of it.
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/$(basename \"$0\")\"\n"
    "{ printf '%s\\0' \"$$\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.part\"\n"
    "mv \"$out.part\" \"$out.ran\"\n";

class SimulatorLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_.isValid());
    paths::setDriveRoot(drive_.path());
    ASSERT_TRUE(QDir().mkpath(folder()));
  }
  void TearDown() override { paths::setDriveRoot(QString()); }

  QString folder() const { return drive_.path() + QStringLiteral("/files"); }

  void install(const char* name, bool executable = true) {
    QFile file(folder() + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kRecorder);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
  }

  // What the stand-in `name` recorded: its process id, then its arguments; empty when it did
  // not run within a generous while.
  QStringList recorded(const char* name,
                       std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    QFile file(folder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".ran"));
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!file.exists() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList parts = QString::fromUtf8(file.readAll()).split(QChar(0));
    parts.removeLast();  // after the last NUL
    return parts;
  }

  Outcome<simcommand::Command> commandWithRates(const QStringList& rates) {
    const std::vector<finaltable::Record> final{
        {finaltable::WholeField::of(201),
         finaltable::WholeField::of(static_cast<int16_t>(rates.size())),
         finaltable::WholeField::of(1)}};
    const Outcome<simcommand::RunValues> values =
        simcommand::runValues(QStringLiteral("100"), final);
    if (!values) return values.failure();
    return simcommand::command(*values, rates);
  }

  QTemporaryDir drive_;
};

TEST_F(SimulatorLaunch, StartsClearThenPlantWithTheArgumentsUnchanged) {
  install("clear");
  install("plant");
  const QStringList rates{QStringLiteral("0.01"), QString(),
                          QStringLiteral("$(touch pwned); rm -rf x | *"),
                          QStringLiteral("`touch pwned` 'a b' \"c\" \\ > out")};
  const Outcome<simcommand::Command> command = commandWithRates(rates);
  ASSERT_TRUE(command.ok()) << command.message().toStdString();

  const Outcome<std::vector<qint64>> started = simlaunch::start(*command);
  ASSERT_TRUE(started.ok()) << started.message().toStdString();
  ASSERT_EQ(started->size(), 2u);

  const QStringList clear = recorded("clear");
  const QStringList plant = recorded("plant");
  ASSERT_FALSE(clear.isEmpty()) << "clear did not run";
  ASSERT_FALSE(plant.isEmpty()) << "plant did not run";
  // The first process started is the one that ran clear, with no arguments.
  EXPECT_EQ(clear, QStringList{QString::number((*started)[0])});
  EXPECT_EQ(plant.first(), QString::number((*started)[1]));
  EXPECT_EQ(plant.mid(1), (QStringList{folder() + QLatin1Char('/'), "2", "4", "100"} + rates));
  EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/pwned")));
  EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST_F(SimulatorLaunch, AProgramThatCannotRunStartsNothing) {
  const struct {
    const char* name;
    bool clear, plant, plantExecutable;
    const char* says;
  } cases[] = {
      {"clear missing", false, true, true, "The simulator program c:/files/clear"},
      {"plant missing", true, false, true, "The simulator program c:/files/plant"},
      {"plant not executable", true, true, false, "cannot be run: it is not executable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    if (c.clear) install("clear");
    if (c.plant) install("plant", c.plantExecutable);

    const Outcome<std::vector<qint64>> started =
        simlaunch::start(*commandWithRates({QStringLiteral("0.1")}));
    EXPECT_FALSE(started.ok());
    EXPECT_NE(started.message().indexOf(QLatin1String(c.says)), -1)
        << started.message().toStdString();
    EXPECT_TRUE(started.message().endsWith(QStringLiteral(" Nothing was started.")));
    EXPECT_TRUE(recorded("clear", std::chrono::milliseconds(300)).isEmpty());
  }
}

}  // namespace
