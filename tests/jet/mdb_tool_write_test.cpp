// ostrevan-mdb insert, update, delete and check, run as a user runs them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "jet/database.h"
#include "jet_test_support.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int code = -1;
  std::string out;
};

#ifdef _WIN32
// The arguments as a POSIX shell splits them (blanks, and single quotes around a text).
std::vector<std::string> SplitLikeTheShell(const std::string& args) {
  std::vector<std::string> out;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : args) {
    if (quoted) {
      if (c == '\'')
        quoted = false;
      else
        word += c;
    } else if (c == '\'') {
      quoted = in_word = true;
    } else if (c == ' ') {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(word);
  return out;
}
#endif

ToolRun Tool(const std::string& args, const std::string& input = "") {
#ifdef _WIN32
  ToolRun run;
  run.out = jet_test::RunProgram(jet_test::BuiltProgram("jet/ostrevan-mdb"),
                                 SplitLikeTheShell(args), &run.code, input);
  return run;
#else
  const std::string tool = std::string(OSTREVAN_BINARY_DIR) + "/jet/ostrevan-mdb";
  // Under a time limit: a command that hangs fails (code 124) rather than stopping the tests.
  std::string command = "timeout 20 '" + tool + "' " + args + " 2>&1";
  if (!input.empty()) command = "printf '%s' '" + input + "' | " + command;
  ToolRun r;
  FILE* pipe = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
  r.code = jet_test::ExitCode(pclose(pipe));
  return r;
#endif
}

TEST(MdbToolWrites, InsertUpdateDeleteAndCheck) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("plant.mdb");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  const std::string db = "'" + path + "'";

  ToolRun inserted =
      Tool("insert " + db + " PART",
           "{\"PART_ID\": 40, \"PART_DESCRIPTION\": \"Shaft\"}\n\n{\"PART_ID\": \" 44.5 \"}\n");
  EXPECT_EQ(inserted.code, 0) << inserted.out;
  EXPECT_EQ(inserted.out, "2 rows inserted into PART\n");
  // A refused line refuses the whole input, naming the line; the rows before it are not kept.
  ToolRun refused = Tool("insert " + db + " PART", "{\"PART_ID\": 43}\n{\"PART_ID\": 40}\n");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.out.find("line 2"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("no row was inserted"), std::string::npos) << refused.out;
  ToolRun one = Tool("insert " + db + " PART", "{\"PART_ID\": 42}\n");
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.out, "1 row inserted into PART\n");

  EXPECT_EQ(Tool("update " + db + " PART 13 '{\"PART_DESCRIPTION\": \"Long shaft\"}'").code, 0);
  EXPECT_EQ(Tool("delete " + db + " PART 1").code, 0);
  EXPECT_NE(Tool("delete " + db + " PART 99").code, 0);
  ToolRun dump = Tool("dump " + db + " PART");
  EXPECT_EQ(dump.out.find("[1,"), std::string::npos) << dump.out;
  EXPECT_EQ(dump.out.find("[43,"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("[40,\"Long shaft\"]"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("[44,null]"), std::string::npos) << "\" 44.5 \" rounds to 44:\n"
                                                           << dump.out;
  EXPECT_EQ(dump.out.find("[42,null]"), dump.out.rfind("["))
      << "the last row inserted is not last:\n"
      << dump.out;
  EXPECT_EQ(Tool("check " + db).code, 0);

  // A definition whose row count disagrees with its rows is a stale figure, as the product
  // leaves them: a note, not damage; the next save counts the rows afresh.
  auto bytes = jet_test::ReadFileBytes(path);
  // PART's definition is on page 24 of this file; its row count at offset 0x10.
  bytes[24 * 4096 + 0x10] ^= 0x01;
  jet_test::WriteFileBytes(path, bytes);
  ToolRun check = Tool("check " + db);
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_EQ(check.out.rfind("note: table PART: the definition counts ", 0), 0u) << check.out;
  EXPECT_EQ(Tool("delete " + db + " PART 1").code, 0);
  check = Tool("check " + db);
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_EQ(check.out, "") << check.out;
}

// The product's own file counts 274 rows in Table1 and holds 275; a write leaves the count true.
TEST(MdbToolWrites, AStaleRowCountOfTheProductIsANoteAndAWriteMakesItRight) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("codes.mdb");
  fs::copy_file(jet_test::FixtureDir().parent_path() / "sort-order" / "testIndexCodesV2000.mdb",
                path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  const std::string db = "'" + path + "'";
  ToolRun check = Tool("check " + db);
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_EQ(check.out,
            "note: table Table1: the definition counts 274 rows, the table holds 275 "
            "(a stale count; the next save on the table makes it right)\n");
  EXPECT_EQ(Tool("delete " + db + " Table1 3").code, 0);
  check = Tool("check " + db);
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(Tool("schema " + db).out.rfind("TABLE Table1 (274 rows)", 0), 0u);
}

// A write refused because of what FILE is leaves nothing beside it; so does creating a file.
TEST(MdbToolWrites, ARefusedWriteLeavesNothingBehind) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const auto plant = jet_test::ReadFileBytes(jet_test::Fixture("ostrevan-small.mdb"));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"text", std::vector<uint8_t>(8192, 'x')},
      {"truncated", std::vector<uint8_t>(plant.begin(), plant.begin() + 3 * 4096)},
      {"access 97", plant},
      {"access 2007", plant}};
  cases[2].bytes[0x14] = 0;
  cases[3].bytes[0x14] = 2;
  for (const Case& c : cases) {
    for (const std::string command : {"insert", "update", "delete"}) {
      SCOPED_TRACE(std::string(c.name) + " " + command);
      const std::string path = dir.File(std::string(c.name) + ".mdb");
      jet_test::WriteFileBytes(path, c.bytes);
      const std::string args = command == "insert"   ? " PART"
                               : command == "update" ? " PART 1 '{\"PART_ID\": 3}'"
                                                     : " PART 1";
      ToolRun r = Tool(command + " '" + path + "'" + args, "{\"PART_ID\": 3}\n");
      EXPECT_NE(r.code, 0) << r.out;
      EXPECT_FALSE(fs::exists(path + "-journal"));
      EXPECT_EQ(jet_test::ReadFileBytes(path), c.bytes);
    }
  }
  const std::string made = dir.File("made.mdb");
  const jet::TableSpec part{"PART", {{"PART_ID", jet::ColumnType::kInteger}}, {}};
  ASSERT_TRUE(jet::Database::Create(made, {part}).ok());
  EXPECT_FALSE(fs::exists(made + "-journal"));
}

// A FILE that is not a regular file, or one whose last page is cut short, is refused by every
// command at once, saying why, and nothing is written.
TEST(MdbToolWrites, EveryCommandRefusesAFileItCannotTrust) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string fifo = dir.File("fifo.mdb");
#ifdef _WIN32
  fs::create_directory(fifo);  // Windows has no FIFOs; a folder by that name is not a file either
#else
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
#endif
  const std::string cut = dir.File("cut.mdb");
  auto bytes = jet_test::ReadFileBytes(jet_test::Fixture("ostrevan-small.mdb"));
  bytes.pop_back();
  jet_test::WriteFileBytes(cut, bytes);
  const std::string size = std::to_string(bytes.size()) + " bytes";
  const std::pair<std::string, std::vector<std::string>> files[] = {
      {fifo, {"not a regular file"}}, {cut, {size, "4096-byte pages", "damaged"}}};
  const char* commands[] = {"tables F",
                            "schema F",
                            "dump F PART",
                            "check F",
                            "insert F PART",
                            "delete F PART 1",
                            "update F PART 1 '{\"PART_DESCRIPTION\": \"x\"}'"};
  for (const auto& [file, says] : files) {
    for (std::string command : commands) {
      command.replace(command.find('F'), 1, "'" + file + "'");
      SCOPED_TRACE(command);
      ToolRun r = Tool(command, "{\"PART_ID\": 3}\n");
      EXPECT_EQ(r.code, 1) << r.out;
      for (const std::string& s : says) EXPECT_NE(r.out.find(s), std::string::npos) << r.out;
      EXPECT_FALSE(fs::exists(file + "-journal"));
    }
  }
  EXPECT_EQ(jet_test::ReadFileBytes(cut), bytes);
}

// Input that is not valid JSON text is refused, naming its line, rather than stored mended.
TEST(MdbToolWrites, InputThatIsNotValidJsonTextIsRefused) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = dir.File("plant.mdb");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  const std::pair<const char*, const char*> cases[] = {
      {"a byte that is not UTF-8", "{\"PART_ID\": 41, \"PART_DESCRIPTION\": \"a\xff\"}"},
      {"an overlong NUL", "{\"PART_ID\": 41, \"PART_DESCRIPTION\": \"a\xc0\x80\"}"},
      {"an overlong slash", "{\"PART_ID\": 41, \"PART_DESCRIPTION\": \"\xe0\x80\xaf\"}"},
      {"a surrogate half", "{\"PART_ID\": 41, \"PART_DESCRIPTION\": \"\xed\xa0\x80\"}"},
      {"an escaped surrogate half", "{\"PART_ID\": 41, \"PART_DESCRIPTION\": \"\\ud800\"}"},
      {"a character cut short", "{\"PART_ID\": 41, \"PART_DESCRIPTION\": \"\xe2\x82\"}"},
      {"a key twice", "{\"PART_ID\": 41, \"PART_ID\": 42}"},
      {"a column twice", "{\"PART_ID\": 41, \"part_id\": 42}"},
  };
  const auto before = jet_test::ReadFileBytes(path);
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    ToolRun r = Tool("insert '" + path + "' PART", std::string("\n") + line + "\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("line 2: "), std::string::npos) << r.out;
    EXPECT_EQ(jet_test::ReadFileBytes(path), before);
  }
  // What is valid goes in as it is.
  ToolRun r = Tool("insert '" + path + "' PART",
                   "{\"PART_ID\": 41, \"PART_DESCRIPTION\": \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\xa9 "
                   "\\ud83d\\udd29\"}\n");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(Tool("dump '" + path + "' PART")
                .out.find("[41,\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\xa9 \xf0\x9f\x94\xa9\"]"),
            std::string::npos);
}

// A copy of the small plant that may be written.
std::string WritablePlant(const jet_test::ScratchDir& dir) {
  const std::string path = dir.File("plant.mdb");
  fs::copy_file(jet_test::Fixture("ostrevan-small.mdb"), path);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  return path;
}

// The reader passes over plain text several bytes at a time: an escape, a character of several
// bytes, a raw control character or a byte that is not UTF-8 is found wherever it falls.
TEST(MdbToolWrites, TextIsReadAlikeWhereverItsEscapesAndBadBytesFall) {
  REQUIRE_FIXTURES();
  jet_test::ScratchDir dir;
  const std::string path = WritablePlant(dir);
  // As dump writes them, so that the dump gives each row back as it went in.
  const char* kept[] = {
      "\\\"", "\\\\", "\\n", "\\u0001", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x94\xa9"};
  std::string input, expected;
  int id = 100;
  for (size_t offset = 0; offset <= 17; ++offset) {
    for (const char* special : kept) {
      const std::string text = std::string(offset, 'x') + special + "yz";
      input +=
          "{\"PART_ID\": " + std::to_string(id) + ", \"PART_DESCRIPTION\": \"" + text + "\"}\n";
      expected.append("[").append(std::to_string(id)).append(",\"").append(text).append("\"]\n");
      ++id;
    }
  }
  ToolRun r = Tool("insert '" + path + "' PART", input);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(Tool("dump '" + path + "' PART").out.find(expected), std::string::npos);
  const auto before = jet_test::ReadFileBytes(path);
  for (size_t offset = 0; offset <= 17; ++offset) {
    for (const char* bad : {"\x01", "\x1f", "\xff", "\x80", "\xc3"}) {
      SCOPED_TRACE("byte " + std::to_string(static_cast<uint8_t>(bad[0])) + " after " +
                   std::to_string(offset));
      const std::string line =
          "{\"PART_ID\": 99, \"PART_DESCRIPTION\": \"" + std::string(offset, 'x') + bad + "yz\"}\n";
      EXPECT_EQ(Tool("insert '" + path + "' PART", line).code, 1);
    }
  }
  EXPECT_EQ(jet_test::ReadFileBytes(path), before);
}

}  // namespace
