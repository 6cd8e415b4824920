// The experiment's page opens in Debian's headless Chromium without errors and shows the
// ranking: the browser loads it, lays it out and hands back the document it built.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "experiment_plant.h"
#include "tools/demo_database.h"

namespace experimenttest {
namespace {

TEST(HtmlPage, OpensInHeadlessChromiumWithoutErrors) {
  const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
  if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
  QTemporaryDir dir;
  const std::string database = dir.path().toStdString() + "/demo.mdb";
  ASSERT_TRUE(demo::CreateDemoDatabase(database, false).ok());
  const std::string out = dir.path().toStdString() + "/out";
  const Ran ran = runExperiment({"--database", database, "--cell", "4", "--types", "1-2",
                                 "--replications", "3", "--parts", "200", "--out", out});
  ASSERT_EQ(ran.code, 0) << ran.errors;

  QStringList arguments = {
      QStringLiteral("--headless"),
      QStringLiteral("--disable-gpu"),
      QStringLiteral("--enable-logging=stderr"),
      QStringLiteral("--dump-dom"),
      QStringLiteral("--user-data-dir=") + dir.path() + QStringLiteral("/profile"),
      QStringLiteral("file://") + QString::fromStdString(out) + QStringLiteral("/experiment.html")};
  if (geteuid() == 0)
    arguments.prepend(QStringLiteral("--no-sandbox"));  // Chromium's sandbox refuses root
  QProcess browser;
  browser.start(chromium, arguments);
  ASSERT_TRUE(browser.waitForFinished(120000));
  const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
  const QString log = QString::fromUtf8(browser.readAllStandardError());
  EXPECT_EQ(browser.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(dom.contains(QStringLiteral("<h1>Which part mix should cell 4 run?</h1>")))
      << dom.left(2000).toStdString();
  EXPECT_EQ(dom.count(QStringLiteral("<svg class=\"chart\"")), 2);
  EXPECT_EQ(dom.count(QStringLiteral("<tr class=")), 10);  // 4 single part types and 6 pairs
  // Chromium logs a page's failures (a resource it could not load, a malformed document) as
  // console messages.
  EXPECT_FALSE(log.contains(QStringLiteral("CONSOLE"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("net::ERR_"))) << log.toStdString();
}

}  // namespace
}  // namespace experimenttest
