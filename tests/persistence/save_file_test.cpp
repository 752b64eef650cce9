/*
 * Checks how the game's state goes to the save file and comes back, including damaged files and
 * writes that fail. A typical test changes the static game state, calls Save_Fn::Save(), which
 * just marks a save as wanted, and runs a frame, in which the file is written. Read_Back then
 * decodes the file, so the checks see what is on disk and not the live state. Loading happens in
 * the first frame of Start() or Restart(), so a test that plants a file has to write it before
 * that call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../meter_fixture/Meter_Scene.h"
#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "persistence/Save_Fn.h"
#include "persistence/stream/save_stream.h"
#include "platform/camera.h"
#include "play/Ball_Label.h"
#include "play/Spawn_Fn.h"
#include "progression/Level_Fn.h"
#include "store/Store_Fn.h"

using meter_test::Meter_Scene;
using save_stream::Save_Game;

namespace {

// A file that cannot be decoded records a failure and gives a default Save_Game, so the test
// carries on and its later checks compare against defaults.
Save_Game Read_Back(const Meter_Scene& scene) {
  const std::vector<std::uint8_t> bytes = scene.Save_Bytes();
  save_stream::Read_Result read = save_stream::read_save(bytes);
  EXPECT_TRUE(read) << read.error;
  return read ? *read.save : Save_Game{};
}

tx::ObjectRef Camera() { return Global_Vars::main_cam.object(); }

// A game well under way: five balls, a moved barrier and window, gold, unlocked skins.
void Play_A_While() {
  const struct {
    int id, series;
    float x, y;
  } balls[] = {{0, 0, -2.0f, -10.0f}, {5, 0, -1.0f, -10.5f}, {5, 1, 0.25f, -9.75f}, {10, 3, 1.5f, -8.0f},
               {1, 16, 2.0f, -7.5f}};
  for (const auto& b : balls) Spawn_Fn::Ball_Spwan(b.id, b.series, {b.x, b.y, 0.0f}, 2);
  // None of these values is that of a new game (level 1, spawn values 0 to 3, barrier 256, 3 of
  // each power-up), so a field that falls back to its default shows up in the comparison.
  Level_Fn::score = 1230;
  Level_Fn::high_score = 4560;
  Level_Fn::level = 7;
  Level_Fn::slider_value = 0.42f;
  Controler::Spawn_VALUES = {4, 5, 6, 7};
  Controler::Spawn_SERIES = 4;
  Controler::Barrier_Limit = "4K";
  Controler::ANS = 4;
  Controler::PROD = 4;
  Controler::SERIES_STAGE = 1;
  Global_Vars::Ball_SKIN_ID = 3;
  Global_Vars::LEVEL_SKIN_ID = 2;
  Global_Vars::PowerUP_2X_Count = 0;
  Global_Vars::PowerUP_Lighting_Count = 9;
  Global_Vars::Spins_Remaining = 4;
  Store_Fn::E_Currency_int.save_gold(777);
  Store_Fn::opened_locks_values_balls = {3, 7};
  Store_Fn::opened_locks_values_levels = {2};
  // Frames and camera go 30 below their places in the scene, Frame_1 from 0 to -30 and Frame_2
  // from -30 to -60. The camera's x of 1.5 is there to be lost, as a load puts it at 0.
  Global_Vars::Frame_1.set_position({0, -30, 0});
  Global_Vars::Frame_2.set_position({0, -60, 0});
  Camera().set_position({1.5f, -30, -10});
}

}  // namespace

TEST(SaveFile, FirstLaunchSetsUpANewGameAndWritesIt) {
  Meter_Scene scene;
  ASSERT_FALSE(std::filesystem::exists(scene.Save_Path()));
  scene.Start();
  // Start() has run one frame, and that is enough for the new game to be set up and written
  // without a call to Save() from the test.
  ASSERT_TRUE(std::filesystem::exists(scene.Save_Path()));

  const Save_Game s = Read_Back(scene);
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.high_score, 0);
  EXPECT_EQ(s.slidervalue, 0.0f);
  EXPECT_EQ(s.Barrier_lmit, "256");
  EXPECT_EQ(s.Barrier_Product, 256);
  EXPECT_EQ(s.Barrier_Ans, 256);
  EXPECT_EQ(s.Barrier_Series, 0);
  EXPECT_EQ((std::vector<int>{s.SV0, s.SV1, s.SV2, s.SV3}), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(s.SS, 0);
  EXPECT_EQ(s.PUP_2x_Count, 3);
  EXPECT_EQ(s.PUP_Lighting_Count, 3);
  EXPECT_EQ(s.FW_SpinRemaing, 1);
  EXPECT_EQ(s.goldcoins, 0);
  EXPECT_EQ(s.Ball_skinID, 0);
  EXPECT_EQ(s.Level_skinID, 0);
  EXPECT_EQ(s.ballList_count, 0);
  EXPECT_EQ(s.ballLockList_count, 0);
  EXPECT_EQ(s.levelLockList_count, 0);
  EXPECT_TRUE(s.Ball_infolist.empty());
  EXPECT_TRUE(s.Ball_Lockslist.empty());
  EXPECT_TRUE(s.Level_Lockslist.empty());
  // The scene's own heights.
  EXPECT_EQ(s.Frame_1_Pos_Y, 0.0f);
  EXPECT_EQ(s.Frame_2_Pos_Y, -30.0f);
  EXPECT_EQ(s.Cam_Pos_Y, 0.0f);
  EXPECT_EQ(s.Cam_Pos_Z, -10.0f);

  EXPECT_TRUE(Global_Vars::SPAWAN_STATUS);
  EXPECT_FALSE(Global_Vars::UI_STATUS);
  EXPECT_TRUE(tx::alive(Spawn_Fn::SPWANED_Lock_Ball)) << "the barrier ball stands in the lock ring";
  EXPECT_EQ(Global_Vars::Coins_Displays[0]->text, "0");
}

TEST(SaveFile, ARestartBringsBackTheSameGame) {
  Meter_Scene scene;
  scene.Start();
  Play_A_While();
  Save_Fn::Save();
  scene.Frame();
  const Save_Game saved = Read_Back(scene);
  ASSERT_EQ(saved.ballList_count, 5);

  scene.Restart();

  // Everything the file holds is live again: saving now writes the same record,
  // except the camera's x, which a load always puts at 0.
  Save_Game again = Save_Fn::Make_Record();
  EXPECT_EQ(again, saved);
  EXPECT_EQ(Camera().position(), (tx::Vec3{0, -30, -10}));
  // Nothing here moved Frame_Cap: the scene has it at y = 5, and the load puts it level with
  // Frame_1.
  EXPECT_EQ(Global_Vars::Frame_Cap.position(), (tx::Vec3{0, -30, 0}));

  ASSERT_EQ(Global_Vars::TotalBalls_Spwaned.size(), 5u);
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned[4].position(), (tx::Vec3{2.0f, -7.5f, 0.0f}));
  // Entry 3 is id 10 of series 3: 2 << 10 = 2048, with B for the series. In the same way the last
  // ball, id 1 of series 16, reads 4QDI.
  EXPECT_EQ(Ball_Label_Text(Global_Vars::TotalBalls_Spwaned[3]), "2048B");
  EXPECT_EQ(Controler::Barrier_Check, "4QDI") << "the label of the last ball restored";
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned[0].tag(), "2");
  EXPECT_EQ(Store_Fn::opened_locks_values_balls, (std::vector<std::int32_t>{3, 7}));
  EXPECT_EQ(Store_Fn::opened_locks_values_levels, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(Global_Vars::Coins_Displays[0]->text, "777");
  EXPECT_EQ(Global_Vars::PowerUP_CountDisplays[1]->text, "9");
  EXPECT_EQ(Global_Vars::Level_Present->text, "7");
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(Global_Vars::port_Type(k)->front().active_self(), k == 2) << "level skin group " << k;
}

TEST(SaveFile, DestroyedBallsAreSavedUntilTheFrameEndsAndThenPurged) {
  Meter_Scene scene;
  scene.Start();
  for (int i = 0; i < 3; ++i) Spawn_Fn::Ball_Spwan(i, 0, {static_cast<float>(i), -5.0f, 0.0f}, 2);
  tx::destroy(Global_Vars::TotalBalls_Spwaned[1]);
  Save_Fn::Save();
  EXPECT_EQ(Save_Fn::Make_Record().ballList_count, 3) << "a ball destroyed this frame is still present";
  // The destroyed ball goes when this frame ends, and the save asked for above still counts it; a
  // second save and frame are needed for a file with two balls.
  scene.Frame();
  Save_Fn::Save();
  scene.Frame();
  const Save_Game s = Read_Back(scene);
  ASSERT_EQ(s.ballList_count, 2);
  EXPECT_EQ(s.Ball_infolist[0].ball_id, 0);
  EXPECT_EQ(s.Ball_infolist[1].ball_id, 2);
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned.size(), 2u) << "the save purges the live list";
}

TEST(SaveFile, SavesOfOneFrameMakeOneWriteAndALoadSeesTheNewest) {
  Meter_Scene scene;
  scene.Start();
  ASSERT_EQ(Read_Back(scene).score, 0);
  // The counter already includes the first launch's write, so the test compares differences.
  const auto written = Save_Fn::Files_Written;

  Level_Fn::score = 10;
  Save_Fn::Save();
  Level_Fn::score = 50;
  Save_Fn::Save();
  EXPECT_EQ(Save_Fn::Files_Written, written) << "nothing is written inside the frame";
  Save_Fn::Load();  // same frame: the newest save, not the older file on disk
  EXPECT_EQ(Level_Fn::score, 50);
  EXPECT_EQ(Read_Back(scene).score, 50);
  // No frame has run since the two saves, so this one write was made by Load() itself: it flushes
  // the pending save and then reads.
  EXPECT_EQ(Save_Fn::Files_Written - written, 1);

  Save_Fn::Save();
  Save_Fn::Save();
  Save_Fn::Save();
  scene.Frame();
  EXPECT_EQ(Save_Fn::Files_Written - written, 2);
  EXPECT_FALSE(Save_Fn::Save_Pending());
  scene.Frame();
  EXPECT_EQ(Save_Fn::Files_Written - written, 2) << "a frame without a save writes nothing";
}

TEST(SaveFile, ASaveAskedForInTheLastFrameIsWrittenAtQuit) {
  Meter_Scene scene;
  scene.Start();
  Level_Fn::score = 70;
  Save_Fn::Save();  // after the save component's frame step: nothing written yet
  ASSERT_TRUE(Save_Fn::Save_Pending());
  // shutdown() writes what is still pending; the scratch folder belongs to the fixture, so the
  // file can be read afterwards.
  Meter_Scene::engine().shutdown();
  EXPECT_FALSE(Save_Fn::Save_Pending());
  EXPECT_EQ(Read_Back(scene).score, 70);
}

TEST(SaveFile, ADamagedFileIsKeptAsideAndANewGameBegins) {
  Meter_Scene scene;
  // The first byte is 0, as in a real save, so the reader cannot reject this file by that byte
  // alone.
  const std::vector<std::uint8_t> garbage = {0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 'n', 'o', 't'};
  scene.Write_Save_Bytes(garbage);

  ::testing::internal::CaptureStderr();
  scene.Start();
  const std::string log = ::testing::internal::GetCapturedStderr();

  const std::filesystem::path aside = scene.Save_Path().string() + ".damaged";
  ASSERT_TRUE(std::filesystem::exists(aside));
  std::ifstream in(aside, std::ios::binary);
  const std::vector<std::uint8_t> kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(kept, garbage) << "the unreadable file is kept as it was";
  EXPECT_NE(log.find(scene.Save_Path().string()), std::string::npos) << log;
  EXPECT_NE(log.find(".damaged"), std::string::npos) << log;

  const Save_Game s = Read_Back(scene);
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.Barrier_lmit, "256");
  EXPECT_EQ(Level_Fn::level, 1);
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 3);
}

TEST(SaveFile, AFailedWriteLeavesTheOldSaveWholeAndIsTriedAgain) {
  Meter_Scene scene;
  scene.Start();
  const std::vector<std::uint8_t> before = scene.Save_Bytes();
  ASSERT_FALSE(before.empty());

  // Nothing can be written beside the save while its temporary name is taken by a folder.
  const std::filesystem::path blocker = scene.Save_Path().string() + ".tmp";
  std::filesystem::create_directory(blocker);
  // A folder with something in it is not removed by a plain remove, so the name stays taken even
  // if the writer clears a leftover first.
  std::filesystem::create_directory(blocker / "busy");
  Level_Fn::score = 990;
  ::testing::internal::CaptureStderr();
  Save_Fn::Save();
  scene.Frame();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(scene.Save_Bytes(), before);
  EXPECT_TRUE(Save_Fn::Save_Pending());

  std::filesystem::remove_all(blocker);
  // No new Save() is made: the request from the failed write is still pending, and this frame
  // tries it again.
  scene.Frame();
  EXPECT_EQ(Read_Back(scene).score, 990);
}

TEST(SaveFile, AHandMadeFileRestoresOnlyWhatItCanMake) {
  Meter_Scene scene;
  scene.Start();
  Save_Game s = Save_Fn::Make_Record();
  // Entries are x, y, id, series. Ids 2 and 3 give 2 << 2 = 8 and 2 << 3 = 16; the ladder ends at
  // 10, so id 11 is passed over and two balls remain.
  s.Ball_infolist = {{0.5f, -4.0f, 2, 0}, {1.5f, -4.0f, 11, 0}, {2.5f, -4.0f, 3, 0}};
  s.ballList_count = 9;  // more than the list; the id 11 entry names no template
  s.Ball_Lockslist = {{4}, {5}};
  s.ballLockList_count = 1;  // fewer: only the first counts
  s.Ball_skinID = 40;        // no such skin: the balls come back in the first one
  // Written straight to disk, because a save by the game would record its own live state in place
  // of these mismatched counts.
  scene.Write_Save_Bytes(save_stream::write_save(s));

  scene.Restart();
  ASSERT_EQ(Global_Vars::TotalBalls_Spwaned.size(), 2u);
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned[0].tag(), "8");
  EXPECT_EQ(Global_Vars::TotalBalls_Spwaned[1].tag(), "16");
  EXPECT_EQ(Global_Vars::Ball_SKIN_ID, 0);
  EXPECT_EQ(Store_Fn::opened_locks_values_balls, (std::vector<std::int32_t>{4}));
}

TEST(SaveFile, ADamagedFileThatCannotBeMovedIsNeverOverwritten) {
  Meter_Scene scene;
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
  scene.Write_Save_Bytes(garbage);
  // A folder in the way of the ".damaged" name keeps the file from being moved.
  const std::filesystem::path aside = scene.Save_Path().string() + ".damaged";
  // The folder is not empty, so a rename cannot replace it and the damaged file has to stay under
  // its own name.
  std::filesystem::create_directories(aside / "in the way");

  ::testing::internal::CaptureStderr();
  scene.Start();
  // A new game normally writes its first save during Start(), and this asks for another; neither
  // may touch the bytes.
  Save_Fn::Save();
  scene.Frame();
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(scene.Save_Bytes(), garbage);
  EXPECT_NE(log.find("will not be saved"), std::string::npos) << log;
  EXPECT_EQ(Level_Fn::level, 1) << "the player still gets a new game";
}

TEST(SaveFile, ALoadReplacesTheUnlockedSkinsAndTheStock) {
  Meter_Scene scene;
  scene.Start();
  Store_Fn::opened_locks_values_balls = {3, 7};
  Store_Fn::opened_locks_values_levels = {5};
  Save_Fn::Save();
  scene.Frame();

  // The live lists differ from the file in both directions, one longer and one empty: a load that
  // appended would give {1, 2, 3, 4, 3, 7}, and one that added to the stock would give 43.
  Store_Fn::opened_locks_values_balls = {1, 2, 3, 4};
  Store_Fn::opened_locks_values_levels.clear();
  Global_Vars::PowerUP_2X_Count = 40;
  Save_Fn::Load();
  EXPECT_EQ(Store_Fn::opened_locks_values_balls, (std::vector<std::int32_t>{3, 7}));
  EXPECT_EQ(Store_Fn::opened_locks_values_levels, (std::vector<std::int32_t>{5}));
  EXPECT_EQ(Global_Vars::PowerUP_2X_Count, 3);
  EXPECT_EQ(Global_Vars::PowerUP_CountDisplays[0]->text, "3");
}
