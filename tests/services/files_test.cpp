/*
 * Pins down how files are written, read, moved aside and named, and where the data and
 * configuration folders lie. The file tests work in the fixture's scratch folder and count the
 * warnings it collects, since when a failure is reported matters as much as the result. Failures
 * are provoked with folders placed where a file is expected, which needs no change of permissions.
 * The UserDirs tests do without the fixture and set the environment variables before asking for a
 * path.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "platform/files.h"
#include "runtime/services/user_dirs.h"

namespace tx::services::testing {
namespace {

using FilesTest = ServicesTest;

TEST_F(FilesTest, WholeFilesRoundTripAndReplaceWhole) {
  const std::string path = files::data_dir() + "/save.sgs";
  // Zero bytes, 0xff and a newline would be cut off or altered if the content were handled as a C
  // string or as text.
  const std::vector<std::uint8_t> bytes{0x00, 0x01, 0xff, 0x00, 0x7f, 0x0a};
  ASSERT_TRUE(files::write_atomic(path, bytes));
  EXPECT_EQ(files::read_all(path), bytes);

  // Two bytes over six: content written in place without truncation would leave four old bytes
  // behind.
  ASSERT_TRUE(files::write_atomic(path, std::string_view("ab")));
  EXPECT_EQ(files::read_text(path), "ab") << "no tail of the longer old content";
  EXPECT_FALSE(files::exists(path + ".tmp"));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFileIntact) {
  const std::string path = files::data_dir() + "/save.sgs";
  ASSERT_TRUE(files::write_atomic(path, std::string_view("old")));
  // A folder where the temporary file should go: the write cannot even start.
  std::filesystem::create_directory(path + ".tmp");

  std::string error;
  EXPECT_FALSE(files::write_atomic(path, std::string_view("new, longer content"), &error));
  // The error names the temporary path, the one that could not be opened, and not the target.
  EXPECT_NE(error.find("save.sgs.tmp"), std::string::npos) << error;
  EXPECT_EQ(files::read_text(path), "old");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("previous file is kept"), std::string::npos) << warnings[0];
}

TEST_F(FilesTest, AFailedRenameRemovesTheTemporaryFile) {
  // A non-empty folder at the target: the temporary file is written but cannot replace it.
  const std::string path = files::data_dir() + "/save.sgs";
  std::filesystem::create_directory(path);
  put(std::filesystem::path(path) / "inside", "x");

  // The rename fails because a file cannot take the place of a folder; the temporary file must
  // then be cleaned up by the failing call itself.
  EXPECT_FALSE(files::write_atomic(path, std::string_view("new")));
  EXPECT_FALSE(files::exists(path + ".tmp"));
  EXPECT_EQ(slurp(std::filesystem::path(path) / "inside"), "x");
}

TEST_F(FilesTest, RepeatedFailuresOfOneFileAreReportedOnce) {
  const std::string path = files::data_dir() + "/save.sgs";
  std::filesystem::create_directory(path + ".tmp");
  // The five failures concern the same path and add up to one warning.
  for (int i = 0; i < 5; ++i) files::write_atomic(path, std::string_view("x"));  // an autosave every few seconds
  EXPECT_EQ(warnings.size(), 1u);

  std::filesystem::remove(path + ".tmp");
  // The success in between is what makes the next failure count as new.
  ASSERT_TRUE(files::write_atomic(path, std::string_view("x")));
  std::filesystem::create_directory(path + ".tmp");
  files::write_atomic(path, std::string_view("x"));
  EXPECT_EQ(warnings.size(), 2u) << "a new failure after a success is news again";
}

TEST_F(FilesTest, ReadsOfMissingOrUnreadableFilesGiveNothing) {
  std::string error;
  // A missing file gives no value and fills in the error text, yet raises no warning, so callers
  // can probe for a file before its first save.
  EXPECT_FALSE(files::read_all(files::data_dir() + "/absent", &error));
  EXPECT_NE(error.find("absent"), std::string::npos);
  EXPECT_FALSE(files::exists(files::data_dir() + "/absent"));
  EXPECT_TRUE(warnings.empty()) << "a file not yet written is no failure";

  std::filesystem::create_directory(dir / "folder");
  EXPECT_TRUE(files::exists((dir / "folder").string()));
  // The folder exists but cannot be read as a file, and that does raise a warning.
  EXPECT_FALSE(files::read_all((dir / "folder").string()));
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(FilesTest, KeepAsideMovesTheFileOverAnOlderCopy) {
  const std::string path = files::data_dir() + "/save.sgs";
  // The older copy is there first, so the move has to replace it and not merely find a free name.
  put(path + ".damaged", "older");
  put(path, "broken");
  EXPECT_TRUE(files::keep_aside(path, "cannot be read as a save"));
  EXPECT_FALSE(files::exists(path));
  EXPECT_EQ(slurp(path + ".damaged"), "broken");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("cannot be read as a save"), std::string::npos);
}

TEST_F(FilesTest, NamesThatWouldLeaveTheFolderAreRefused) {
  const std::string base = files::data_dir();
  // Accepted names come back joined to the data folder, subfolders included.
  EXPECT_EQ(files::path_in_data_dir("KELPSAV_V1_alpha_320.sgs"), base + "/KELPSAV_V1_alpha_320.sgs");
  EXPECT_EQ(files::path_in_data_dir("logs/run.txt"), base + "/logs/run.txt");
  EXPECT_EQ(files::path_in_data_dir("..name"), base + "/..name") << "dots inside a name are harmless";

  // Refused are the empty name, absolute paths, "." or ".." as a segment, empty segments,
  // backslashes and zero bytes. The last entry passes its length 3 because a view built from the
  // bare literal would end at the zero byte and become the valid name "a".
  for (const std::string_view name :
       {std::string_view(""), std::string_view("/etc/passwd"), std::string_view(".."), std::string_view("../x"),
        std::string_view("a/../../x"), std::string_view("./x"), std::string_view("a/."), std::string_view("a//b"),
        std::string_view("a/"), std::string_view("..\\x"), std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(files::path_in_data_dir(name)) << "accepted \"" << name << "\"";
  }
}

TEST_F(FilesTest, TheDataFolderIsMadeOnDemandAndHasNoTrailingSeparator) {
  Config config = make_config();
  // Joining an empty last part makes the configured path end in a separator, which data_dir() has
  // to strip.
  config.data_dir = dir / "nested" / "deeper" / "";
  configure(config);
  // Must come before the call to data_dir(), which creates the folders; configuring alone leaves
  // the disk untouched.
  EXPECT_FALSE(std::filesystem::exists(dir / "nested"));
  EXPECT_EQ(files::data_dir(), (dir / "nested" / "deeper").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "nested" / "deeper"));
}

// Each test runs in a process of its own, so changing the environment here is safe.
TEST(UserDirs, FollowTheXdgVariablesAndIgnoreRelativeOnes) {
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  EXPECT_EQ(default_data_dir(), "/xdg/data/tumbrelix");
  EXPECT_EQ(default_config_dir(), "/xdg/config/tumbrelix");

  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  ::setenv("XDG_CONFIG_HOME", "", 1);
  // A relative value and an empty one are both treated as unset, so the paths fall back to those
  // under HOME.
  EXPECT_EQ(default_data_dir(), "/home/player/.local/share/tumbrelix");
  EXPECT_EQ(default_config_dir(), "/home/player/.config/tumbrelix");
}

TEST(UserDirs, PreferencesLiveInTheConfigFolderUnlessADataFolderIsGiven) {
  ScratchDir home;
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  // With no folder configured, preferences and data go to separate places taken from the two
  // variables set above.
  configure(Config{});
  EXPECT_EQ(services::prefs().file(), home / "config" / "tumbrelix" / prefs_file);
  EXPECT_EQ(services::data_dir(), home / "data" / "tumbrelix");

  Config one_folder;
  one_folder.data_dir = home / "run";
  // Configuring again replaces the earlier paths. The data folder alone is given here, and
  // preferences move into it as well.
  configure(one_folder);
  EXPECT_EQ(services::prefs().file(), home / "run" / prefs_file);
  EXPECT_EQ(services::notifications().file(), home / "run" / notifications_file);
}

}  // namespace
}  // namespace tx::services::testing
