// The selection screen's state: the "Submit" checks, choosing part types, CLEAR, the buttons,
// and the limits of the ten-entry lists.
#include <gtest/gtest.h>

#include "plant_run/part_type_selection.h"

namespace {

using selection::PartTypeSelection;

// Makes a scan result without any tables. The two lists need not fit each other, since the
// selection only stores and counts them.
legalparts::CellScan scanOf(std::vector<int16_t> machines, std::vector<int16_t> parts) {
  return legalparts::CellScan{std::move(machines), std::move(parts)};
}

QString s(const char* text) { return QString::fromLatin1(text); }

// Buttons come on step by step: a cell enables Submit, an accepted count enables choosing and
// CLEAR, and the last choice enables creating the inputs.
TEST(CellselectSelection, OpensWithOnlySelectCellEnabledAndNothingChosen) {
  const PartTypeSelection state;
  EXPECT_FALSE(state.buttons().submit);
  EXPECT_FALSE(state.buttons().selectPartType);
  EXPECT_FALSE(state.buttons().clear);
  EXPECT_FALSE(state.buttons().createInputs);
  // Zero marks a place in the list that holds no choice.
  for (int16_t p : state.chosenParts()) EXPECT_EQ(p, 0);
}

// The checks run in order: the text must be a number, it must not exceed the list entries, and
// only then is it rounded and held to 16 bits. So 3.4 against 3 entries is refused although it
// would round to 3, and 99999 gets the "not enough" message rather than the one for a bad number.
TEST(CellselectSelection, SubmitComparesTheCountAsWrittenWithTheListEntries) {
  struct Case {
    const char* count;
    // Handed to submit by the caller and independent of the scan, which is why the cell below can
    // have no parts at all.
    int entries;
    const char* message;  // empty: accepted
    // Looked at only when the count is accepted; the zeros in refused rows have no meaning.
    int16_t accepted;
  };
  const Case cases[] = {
      {"", 3, selection::kInvalidNumber, 0},
      {"3", 3, "", 3},
      {"4", 3, selection::kNotEnoughLegalParts, 0},
      {"3.4", 3, selection::kNotEnoughLegalParts, 0},  // fraction included in the comparison
      {"2.5", 3, "", 2},                               // then rounded half to even
      {"3.5", 4, "", 4},
      {" 2 ", 3, "", 2},
      {"1", 0, selection::kNotEnoughLegalParts, 0},  // a cell without legal parts
      {"0", 0, "", 0},
      {"-4", 3, "", -4},
      {"abc", 3, selection::kInvalidNumber, 0},
      {"2x", 3, selection::kInvalidNumber, 0},
      {"  ", 3, selection::kInvalidNumber, 0},
      {"1e1", 3, selection::kInvalidNumber, 0},
      {"99999", 10, selection::kNotEnoughLegalParts, 0},
      {"-40000", 3, selection::kInvalidNumber, 0},  // passes the comparison, no 16-bit number
  };
  for (const Case& c : cases) {
    // A new state for each count, because an accepted Submit leaves buttons enabled that a refused
    // one must not enable.
    PartTypeSelection state;
    ASSERT_TRUE(state.selectCell(scanOf({1}, {}), s("1")).ok());
    const Outcome<> outcome = state.submit(s(c.count), c.entries);
    EXPECT_EQ(outcome.message(), s(c.message)) << '"' << c.count << '"';
    // Success and an empty message have to go together, in both directions.
    EXPECT_EQ(outcome.ok(), outcome.message().isEmpty()) << c.count;
    // countRefused follows the result of the last Submit.
    EXPECT_EQ(state.countRefused(), !outcome.ok()) << c.count;
    EXPECT_EQ(state.buttons().selectPartType, outcome.ok()) << c.count;
    EXPECT_EQ(state.buttons().clear, outcome.ok()) << c.count;
    if (outcome.ok()) {
      EXPECT_EQ(state.partTypeCount(), c.accepted) << c.count;
    }
  }
}

// The combination is complete when the number of choices reaches the submitted count, here 3.
// Completion enables createInputs and disables further choosing.
TEST(CellselectSelection, ChoosingTheLastPartTypeCompletesTheCombination) {
  PartTypeSelection state;
  ASSERT_TRUE(state.selectCell(scanOf({3, 5}, {3, 5, 7}), s("1")).ok());
  EXPECT_TRUE(state.buttons().submit);
  ASSERT_TRUE(state.submit(s("3"), 3).ok());
  // After one and two of three choices the combination must still be incomplete.
  for (const char* part : {"3", "5"}) {
    ASSERT_TRUE(state.selectPartType(s(part)).ok());
    EXPECT_FALSE(state.buttons().createInputs);
  }
  ASSERT_TRUE(state.selectPartType(s("3")).ok());  // twice is allowed
  EXPECT_TRUE(state.buttons().createInputs);
  EXPECT_FALSE(state.buttons().selectPartType);
  // The text joins the choices with commas in the order they were made, in step with the numbers
  // below.
  EXPECT_EQ(state.chosenText(), s("3,5,3"));
  EXPECT_EQ(state.combination(), (std::vector<int16_t>{3, 5, 3}));

  // A second accepted Submit restarts the count; the finished button stays enabled, and the
  // first choice after it replaces the text.
  ASSERT_TRUE(state.submit(s("1"), 3).ok());
  // Choosing is possible again, although the finished combination and its text are still there.
  EXPECT_TRUE(state.buttons().selectPartType);
  EXPECT_TRUE(state.buttons().createInputs);
  EXPECT_EQ(state.chosenText(), s("3,5,3"));
  // The count is now 1, so this single choice both starts and completes the new combination.
  ASSERT_TRUE(state.selectPartType(s("7")).ok());
  EXPECT_EQ(state.chosenText(), s("7"));
  EXPECT_EQ(state.combination(), (std::vector<int16_t>{7}));
}

// CLEAR sets the chosen numbers to 0 but leaves the count of choices, the text and the buttons as
// they were, so text and numbers can differ afterwards.
TEST(CellselectSelection, ClearZeroesTheChoicesAndKeepsEverythingElse) {
  PartTypeSelection state;
  ASSERT_TRUE(state.selectCell(scanOf({3}, {3, 5}), s("1")).ok());
  ASSERT_TRUE(state.submit(s("2"), 2).ok());
  ASSERT_TRUE(state.selectPartType(s("5")).ok());
  state.clear();  // in the middle of a combination
  // Still 1, so the next choice goes into the second place and not into the one just zeroed.
  EXPECT_EQ(state.chosenCount(), 1);
  EXPECT_EQ(state.chosenText(), s("5"));
  EXPECT_TRUE(state.buttons().selectPartType);
  ASSERT_TRUE(state.selectPartType(s("3")).ok());
  // Choice 5 was zeroed and 3 came second, which gives 0, 3, while the text still reads 5,3.
  EXPECT_EQ(state.combination(), (std::vector<int16_t>{0, 3}));
  EXPECT_EQ(state.chosenText(), s("5,3"));
  EXPECT_TRUE(state.buttons().createInputs);
  state.clear();  // after it is complete
  // The length stays at the submitted count; only the values become 0.
  EXPECT_EQ(state.combination(), (std::vector<int16_t>{0, 0}));
  EXPECT_TRUE(state.buttons().createInputs);
  EXPECT_TRUE(state.buttons().clear);
}

// Choosing another cell in the middle of a combination swaps the list of legal parts and nothing
// more. The count of 2 and the choice already made, 5, survive even though the new list offers
// only 8.
TEST(CellselectSelection, SelectCellAfterSubmitReplacesOnlyTheList) {
  PartTypeSelection state;
  ASSERT_TRUE(state.selectCell(scanOf({3}, {3, 5}), s("1")).ok());
  ASSERT_TRUE(state.submit(s("2"), 2).ok());
  ASSERT_TRUE(state.selectPartType(s("5")).ok());
  ASSERT_TRUE(state.selectCell(scanOf({4}, {8}), s("2")).ok());
  EXPECT_EQ(state.legalPartTexts(), QStringList{s("8")});
  EXPECT_EQ(state.partTypeCount(), 2);
  EXPECT_EQ(state.chosenCount(), 1);
  EXPECT_EQ(state.chosenText(), s("5"));
  EXPECT_TRUE(state.buttons().selectPartType);
}

// A refused choice must not use up a place: the count stays 0, the text stays empty and the
// combination stays incomplete.
TEST(CellselectSelection, PartTypeThatIsNoNumberIsRefusedAndChangesNothing) {
  // 40000 is a number, but it does not fit 16 bits and is refused in the same way as a word.
  for (const char* text : {"Parts List", "", "abc", "40000"}) {
    PartTypeSelection state;
    ASSERT_TRUE(state.selectCell(scanOf({3}, {3}), s("1")).ok());
    ASSERT_TRUE(state.submit(s("1"), 1).ok());
    const Outcome<> outcome = state.selectPartType(s(text));
    EXPECT_FALSE(outcome.ok()) << text;
    EXPECT_TRUE(outcome.message().contains(s("is not a part number"))) << text;
    EXPECT_EQ(state.chosenCount(), 0) << text;
    EXPECT_TRUE(state.chosenText().isEmpty()) << text;
    EXPECT_FALSE(state.buttons().createInputs) << text;
  }
  // A typed number is taken whether or not it is listed, rounded as every whole number is.
  PartTypeSelection state;
  // No cell has been selected on this state; submit relies on the number of entries it is given.
  ASSERT_TRUE(state.submit(s("1"), 1).ok());
  EXPECT_TRUE(state.selectPartType(s("12.5")).ok());
  // 12.5 is rounded half to even and stored as 12, while the text keeps what was typed.
  EXPECT_EQ(state.combination(), (std::vector<int16_t>{12}));
  EXPECT_EQ(state.chosenText(), s("12.5"));
}

// The number of choices is 1 after the first one, so it can never equal a count of 0 or -1. Only
// the ten places of the list put an end to choosing.
TEST(CellselectSelection, CountOfZeroOrLessNeverCompletesAndStopsAtTheTenthChoice) {
  for (const char* count : {"0", "-1"}) {
    PartTypeSelection state;
    ASSERT_TRUE(state.selectCell(scanOf({3}, {3}), s("1")).ok());
    ASSERT_TRUE(state.submit(s(count), 1).ok());
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(state.selectPartType(QString::number(i)).ok());
      EXPECT_FALSE(state.buttons().createInputs);
    }
    // The eleventh choice has no place left. It must be refused without touching the ten before
    // it.
    const Outcome<> eleventh = state.selectPartType(s("3"));
    EXPECT_FALSE(eleventh.ok());
    EXPECT_TRUE(eleventh.message().contains(s("at most 10 part types")));
    EXPECT_EQ(state.chosenCount(), 10);
    EXPECT_EQ(state.chosenText(), s("1,2,3,4,5,6,7,8,9,10"));
    // Ten choices are held, yet a count of 0 or less yields no combination.
    EXPECT_TRUE(state.combination().empty());
    // The refusal does not disable the button, since only a completed combination does that.
    EXPECT_TRUE(state.buttons().selectPartType);
  }
}

TEST(CellselectSelection, SelectCellBeyondTheListsOrWithAReadErrorKeepsEverything) {
  const std::vector<int16_t> eleven = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // The first ten of the eleven numbers, used below to show that exactly ten is still accepted.
  const std::vector<int16_t> ten(eleven.begin(), eleven.end() - 1);
  struct Case {
    // Either a scan or the error that took its place, so one table covers both ways selectCell can
    // refuse.
    Outcome<legalparts::CellScan> scan;
    const char* says;
  };
  const Case cases[] = {
      {scanOf(eleven, {}), "has 11 machines"},
      {scanOf({1}, eleven), "can make 11 parts"},
      {fail(s("PROCESS_PLAN_STEP could not be read: bad page")), "bad page"},
  };
  for (const Case& c : cases) {
    PartTypeSelection state;
    // This earlier list, 4 and 6, is what each refusal has to leave in place.
    ASSERT_TRUE(state.selectCell(scanOf({1}, {4, 6}), s("2")).ok());
    ASSERT_TRUE(state.submit(s("1"), 2).ok());
    const Outcome<> outcome = state.selectCell(c.scan, s("5"));
    EXPECT_FALSE(outcome.ok()) << c.says;
    // A read error's own text must come through in the message, next to the note that the list was
    // not changed.
    EXPECT_TRUE(outcome.message().contains(s(c.says))) << outcome.message().toStdString();
    EXPECT_TRUE(outcome.message().contains(s("was not changed"))) << c.says;
    EXPECT_EQ(state.legalPartTexts(), (QStringList{s("4"), s("6")})) << c.says;
  }
  PartTypeSelection state;
  // Ten machines and ten parts together are within the limits.
  EXPECT_TRUE(state.selectCell(scanOf(ten, ten), s("1")).ok());
  EXPECT_EQ(state.legalPartTexts().size(), 10);
}

}  // namespace
