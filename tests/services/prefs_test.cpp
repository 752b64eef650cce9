/*
 * Checks the preference store through its get and set functions: defaults, values kept across a
 * restart, and behaviour when the file is edited by hand, damaged or cannot be written. Values
 * live in memory and in one flat JSON file, and restart() builds a new store on that file, which
 * separates what was saved from what was merely remembered. The failure tests also count warnings,
 * as a game that sets values often must not repeat the same message.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "platform/prefs.h"

namespace tx::services::testing {
namespace {

class PrefsTest : public ServicesTest {
 protected:
  std::filesystem::path file() const { return dir / prefs_file; }
};

TEST_F(PrefsTest, AbsentKeysGiveTheirDefaults) {
  EXPECT_EQ(prefs::get_int("Haptic"), 0);
  EXPECT_EQ(prefs::get_int("Haptic", 3), 3);
  EXPECT_EQ(prefs::get_string("LastSpinTime"), "");
  EXPECT_FALSE(prefs::has_key("LastSpinTime"));
  EXPECT_FALSE(std::filesystem::exists(file())) << "reading alone must not create the file";
}

TEST_F(PrefsTest, ValuesSurviveARestart) {
  prefs::set_int("Haptic", 1);
  prefs::set_int("Audio", -7);
  prefs::set_string("LastSpinTime", "638712345678901234");

  restart();
  EXPECT_EQ(prefs::get_int("Haptic"), 1);
  EXPECT_EQ(prefs::get_int("Audio"), -7);
  // The number is far beyond 32 bits, so it is kept as text and must come back digit for digit.
  EXPECT_EQ(prefs::get_string("LastSpinTime"), "638712345678901234");

  // And a store of its own on the same file sees the same.
  PrefsStore other(file());
  EXPECT_EQ(other.get_int("Haptic"), 1);
  // Compares the whole document, so an extra key or a number saved as text would fail.
  EXPECT_EQ(nlohmann::json::parse(slurp(file())),
            (nlohmann::json{{"Audio", -7}, {"Haptic", 1}, {"LastSpinTime", "638712345678901234"}}));
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.tmp"));
}

TEST_F(PrefsTest, AKeyHoldsOneKindAtATime) {
  prefs::set_string("Haptic", "1");
  EXPECT_EQ(prefs::get_int("Haptic", 9), 9) << "a text is not an integer";
  // Setting the other kind replaces the entry; the earlier text is gone and does not wait behind
  // the integer.
  prefs::set_int("Haptic", 1);
  EXPECT_EQ(prefs::get_string("Haptic", "none"), "none");
  EXPECT_EQ(prefs::get_int("Haptic"), 1);
}

TEST_F(PrefsTest, HandEditedEntriesReadSafelyAndAreKept) {
  // 5000000000 is above the 32-bit maximum of 2147483647, while -2147483648 is exactly the minimum
  // and must still be read. The fraction and the boolean are not converted to integers either.
  put(file(), R"({"Big": 5000000000, "Low": -2147483648, "Half": 1.5, "List": [1, 2], "Flag": true})");
  restart();
  EXPECT_EQ(prefs::get_int("Big", -1), -1) << "too large for a 32-bit integer";
  EXPECT_EQ(prefs::get_int("Low", 0), -2147483648);
  EXPECT_EQ(prefs::get_int("Half", -1), -1);
  EXPECT_EQ(prefs::get_int("Flag", -1), -1);

  // This set forces the file to be rewritten, which is when entries of other kinds could get lost.
  prefs::set_int("Audio", 1);
  const auto stored = nlohmann::json::parse(slurp(file()));
  EXPECT_EQ(stored.at("List"), nlohmann::json({1, 2})) << "a set must not drop entries it does not understand";
  EXPECT_EQ(stored.at("Big"), 5000000000);
  EXPECT_TRUE(warnings.empty());
}

struct Damage {
  const char* name;
  const char* content;  // nullptr: a folder stands where the file should be
};
// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedPrefsTest : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPrefsTest, GiveDefaultsAndAreKeptAside) {
  const Damage damage = GetParam();
  if (damage.content != nullptr) {
    put(file(), damage.content);
  } else {
    // Reading a folder as a file fails, which stands for a file that is there but unreadable.
    std::filesystem::create_directory(file());
  }
  restart();

  EXPECT_EQ(prefs::get_int("Haptic"), 0);
  EXPECT_EQ(prefs::get_string("LastSpinTime", "x"), "x");
  const std::filesystem::path aside = dir / "prefs.json.damaged";
  ASSERT_TRUE(std::filesystem::exists(aside));
  // The folder case has no content to compare; that it was moved is checked just above.
  if (damage.content != nullptr) {
    EXPECT_EQ(slurp(aside), damage.content);
  }
  // Reading and moving aside share one warning, which names both the file and its new place.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(file().string()), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("prefs.json.damaged"), std::string::npos) << warnings[0];

  // The game goes on: the next set starts a good file and the damaged one stays.
  prefs::set_int("Haptic", 1);
  restart();
  EXPECT_EQ(prefs::get_int("Haptic"), 1);
  EXPECT_TRUE(std::filesystem::exists(aside));
}

// The last argument turns each case's name into the test's suffix, so the names must be unique and
// made of letters and digits. An empty file counts as damaged, unlike a missing one.
INSTANTIATE_TEST_SUITE_P(Files, DamagedPrefsTest,
                         ::testing::Values(Damage{"Garbage", "\x01\x02not json"}, Damage{"Truncated", R"({"Haptic": 1, "Au)"},
                                           Damage{"NotAnObject", "[1, 2, 3]"}, Damage{"Empty", ""},
                                           Damage{"Unreadable", nullptr}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrefsTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
  std::filesystem::create_directory(file());
  put(file() / "inside", "keep me");
  // A non-empty folder in the way of the aside name makes the move fail.
  std::filesystem::create_directory(dir / "prefs.json.damaged");
  put(dir / "prefs.json.damaged" / "older", "x");
  restart();

  prefs::set_int("Haptic", 1);
  // With the move failed, the store works from memory and stops writing, so the folder's content
  // survives the set.
  EXPECT_EQ(prefs::get_int("Haptic"), 1) << "the value holds for this run";
  EXPECT_EQ(slurp(file() / "inside"), "keep me");
  EXPECT_FALSE(services::prefs().persistent());
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(PrefsTest, AFailedWriteKeepsTheValueAndSaysSoOnce) {
  // The configuration folder is a plain file, so nothing can be written inside it.
  put(dir / "blocked", "");
  Config config = make_config();
  // Preferences follow config_dir when it is given, even though make_config() has set the data
  // folder too.
  config.config_dir = dir / "blocked";
  configure(config);

  prefs::set_int("Haptic", 1);
  prefs::set_int("Audio", 1);
  EXPECT_EQ(prefs::get_int("Haptic"), 1);
  EXPECT_EQ(prefs::get_int("Audio"), 1);
  // Both sets fail to save, and both values still read back above.
  ASSERT_EQ(warnings.size(), 1u) << "one message, not one per set";
  EXPECT_NE(warnings[0].find("cannot save preferences"), std::string::npos) << warnings[0];
}

TEST_F(PrefsTest, UnchangedValuesDoNotRewriteTheFile) {
  prefs::set_int("Haptic", 1);
  // Replace the file behind the store's back: a set of the same value must leave it alone.
  put(file(), R"({"Haptic": 1, "Marker": 1})");
  prefs::set_int("Haptic", 1);
  // The marker is unknown to the running store, so any rewrite from memory would have dropped it.
  EXPECT_NE(slurp(file()).find("Marker"), std::string::npos);
}

}  // namespace
}  // namespace tx::services::testing
