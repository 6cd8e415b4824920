// The fixed paths and where they lie on this system.
#include <gtest/gtest.h>

#include "base/paths.h"

namespace {

struct Mapping {
  const char* fixed;
  const char* local;  // below the drive root
};

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override { paths::setDriveRoot(QStringLiteral("/tmp/drive")); }
  void TearDown() override { paths::setDriveRoot(QString()); }
};

TEST_F(PathsTest, FixedPathsMapUnderDriveC) {
  const Mapping cases[] = {
      {paths::kDatabase, "/tmp/drive/Ostrevan.mdb"},
      {paths::kFilesDir, "/tmp/drive/files"},
      {paths::kClearProgram, "/tmp/drive/files/clear"},
      {paths::kPlantProgram, "/tmp/drive/files/plant"},
      {paths::kInputDirArgument, "/tmp/drive/files/"},
      {"c:\\files\\partplantstate3.txt", "/tmp/drive/files/partplantstate3.txt"},
      // Another drive, or a way out of the root, still stays inside drive C's folder.
      {"D:\\other\\x.txt", "/tmp/drive/other/x.txt"},
      {"c:\\files\\..\\..\\etc\\passwd", "/tmp/drive/files/etc/passwd"},
  };
  for (const Mapping& mapping : cases) {
    EXPECT_EQ(paths::localPath(QString::fromLatin1(mapping.fixed)).toStdString(), mapping.local)
        << mapping.fixed;
  }
}

TEST_F(PathsTest, InputFileNamesCarryThePartTypeIndex) {
  EXPECT_EQ(paths::plantStateFile(1).toStdString(), "c:\\files\\partplantstate1.txt");
  EXPECT_EQ(paths::processPlanFile(10).toStdString(), "c:\\files\\partprocessplan10.txt");
}

TEST(PathsDefaultTest, DriveCIsInTheUsersDataFolder) {
  EXPECT_TRUE(paths::driveRoot().endsWith(QStringLiteral("/Ostrevan/drive_c")))
      << paths::driveRoot().toStdString();
}

}  // namespace
