// The main loop on the small play board, with a controller and its two
// setting labels added.
#include <set>
#include <string>

#include "../play/fixture.h"
#include "core/Controler.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "store/Store_Fn.h"

namespace {

// Adds the controller to the small board and puts the barrier and window back to a new game's
// values, because those fields are class-level and keep what the last test left in them.
class Loop : public play_fixture::Board {
 protected:
  void Add_Objects(nlohmann::json& objects) override {
    for (const char* name : {"AudioLabel", "HapticLabel", "GC_DP"})
      objects.push_back({{"name", name}, {"components", {{{"type", "Text"}}}}});
    // The controller's two text fields refer to the label objects by name, so these strings must
    // match the names added above. "GC_DP" is not wired here; SetUp hands it to Coins_Displays.
    objects.push_back({{"name", "GameController"},
                       {"components",
                        {{{"type", "Controler"}, {"audiio_Text", "AudioLabel"}, {"haptic_Text", "HapticLabel"}}}}});
  }
  void SetUp() override {
    // Must come first: it builds the scene, with the objects from Add_Objects in it, and the
    // lookups below need them to exist.
    Board::SetUp();
    Global_Vars::Coins_Displays = {tx::find("GC_DP").get<tx::Text>()};
    controler = tx::find("GameController").get<Controler>();
    Controler::Barrier_Limit = "256";
    Controler::ANS = Controler::PROD = 256;
    Controler::SERIES_STAGE = 0;
    Controler::Spawn_VALUES = {0, 1, 2, 3};
    Controler::Spawn_SERIES = 0;
  }
  static std::string Text_Of(const char* name) { return tx::find(name).get<tx::Text>()->text; }
  static float Volume_Of(tx::ObjectRef o) { return o.get<tx::AudioSource>()->volume; }

  tx::Ref<Controler> controler;
};

}  // namespace

TEST_F(Loop, TheFirstFrameMakesASmallBallAtTheDropPoint) {
  EXPECT_EQ(controler->_Ran_MIN, 0);
  // The upper bound is exclusive: draws run from 0 to 3, one for each entry of the window.
  EXPECT_EQ(controler->_Ran_MAX, 4);
  EXPECT_EQ(controler->timelmit, 3.0f);
  Frames();
  const tx::ObjectRef ball = Spawn_Fn::Touch_Spwaned_Ball;
  ASSERT_TRUE(tx::alive(ball));
  EXPECT_TRUE((std::set<std::string>{"2", "4", "8", "16"}.contains(Label(ball))));
  EXPECT_EQ(ball.position(), Global_Vars::Spwan_Point.position());
  EXPECT_TRUE(Global_Vars::Touch_STATUS);
  EXPECT_FALSE(Global_Vars::SPAWAN_STATUS);
  Frames(3);
  EXPECT_EQ(Spawn_Fn::Touch_Spwaned_Ball, ball);  // one ball until it is gone
}

// Seeded draws: the pick takes candidate _RandomValue of the window and the
// series of that candidate's band.
TEST_F(Loop, ThePickTakesTheDrawnCandidate) {
  Controler::Spawn_VALUES = {8, 9, 10, 1};
  Controler::Spawn_SERIES = 8;
  std::set<std::string> made;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    // Seeded twice: the first draw tells what to expect, and the second seeding rewinds the
    // generator so that the loop draws the same number. This holds only while the pick is the
    // first draw of the frame.
    tx::random::seed(seed);
    const int expected = tx::random::range(0, 4);
    tx::random::seed(seed);
    Global_Vars::SPAWAN_STATUS = true;
    Frames();
    ASSERT_EQ(controler->_RandomValue, expected) << seed;
    // Ids 8, 9, 10 and 1 at positions 8 to 11. The last one has wrapped into the next band, so id
    // 1 reads "4K" here and not "4".
    const char* labels[] = {"512", "1024", "2048", "4K"};
    EXPECT_EQ(Label(Spawn_Fn::Touch_Spwaned_Ball), labels[expected]);
    made.insert(Label(Spawn_Fn::Touch_Spwaned_Ball));
    // The loop keeps one waiting ball until it is gone, so without this the next seed would find
    // the old ball still in place.
    tx::destroy(Spawn_Fn::Touch_Spwaned_Ball);
  }
  // Forty seeds must have brought up all four candidates; otherwise some labels of the window
  // would have gone unchecked.
  EXPECT_EQ(made.size(), 4u);
  EXPECT_EQ(Controler::Spawn_setVALUES, Controler::Spawn_VALUES);
  EXPECT_EQ(Controler::SpawnSERIES_VALUES, (std::array<std::int32_t, 4>{8, 9, 10, 11}));
}

TEST_F(Loop, APauseStopsEverythingButTheDisplays) {
  Frames();
  // With the waiting ball gone the loop has a reason to make another, so its absence after thirty
  // frames is due to the pause.
  tx::destroy(Spawn_Fn::Touch_Spwaned_Ball);
  Global_Vars::UI_STATUS = true;
  // An unpaused frame clears this flag, so finding it still set shows that the frame's play part
  // was skipped.
  Global_Vars::COLIDE_ONCE = true;
  const float counted = controler->time;
  // Changed during the pause, so that the label can only read OFF if the displays are still
  // refreshed.
  tx::prefs::set_int("Haptic", 1);
  Frames(30);
  EXPECT_EQ(controler->time, counted);
  EXPECT_TRUE(Global_Vars::COLIDE_ONCE);
  EXPECT_FALSE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball));
  EXPECT_EQ(Text_Of("HapticLabel"), "HAPTIC : OFF");

  Global_Vars::UI_STATUS = false;
  Frames();
  EXPECT_FALSE(Global_Vars::COLIDE_ONCE);
  EXPECT_TRUE(tx::alive(Spawn_Fn::Touch_Spwaned_Ball));
}

// 3.2 s of play: one save at the 3 s mark, and the counter starts again from 0.
TEST_F(Loop, AutosaveEveryThreeSeconds) {
  int saves = 0;
  float previous = controler->time;
  // 192 frames of 1/60 s are 3.2 s. The mark falls at frame 180, and the 12 frames after it leave
  // 0.2 s on the counter.
  for (int frame = 0; frame < 192; ++frame) {
    Frames();
    // The save is seen through the counter: it only grows between saves, so a drop means that it
    // was started again.
    if (controler->time < previous) ++saves;
    previous = controler->time;
  }
  EXPECT_EQ(saves, 1);
  // The margin of one and a half frames lets the mark fall one frame early or late, as the summed
  // frame times are rounded.
  EXPECT_NEAR(controler->time, 0.2f, 1.5f / 60.0f);
}

TEST_F(Loop, SettingLabelsFollowThePreferences) {
  struct Case {
    int haptic, audio;
    const char *haptic_label, *audio_label;
    float volume;
  } const cases[] = {{0, 0, "HAPTIC : ON", "AUDIO : ON", 0.5f},
                     {5, 0, "HAPTIC : OFF", "AUDIO : ON", 0.5f},
                     {0, 1, "HAPTIC : ON", "AUDIO : OFF", 0.0f},
                     {1, -3, "HAPTIC : OFF", "AUDIO : OFF", 0.0f}};
  // A stored 0 means on and any other value means off, which is why 5 and -3 are among the rows.
  // The volume follows the audio column alone: in the second row haptic is off and the sound stays
  // at 0.5.
  for (const Case& c : cases) {
    tx::prefs::set_int("Haptic", c.haptic);
    tx::prefs::set_int("Audio", c.audio);
    Frames();
    EXPECT_EQ(Text_Of("HapticLabel"), c.haptic_label);
    EXPECT_EQ(Text_Of("AudioLabel"), c.audio_label);
    EXPECT_EQ(Volume_Of(Global_Vars::audio_merge_obj), c.volume);
    EXPECT_EQ(Volume_Of(Global_Vars::audio_colosion_obj), c.volume);
  }
}

TEST_F(Loop, AFreshInstallHasBothSettingsOn) {
  Frames();
  EXPECT_EQ(Text_Of("HapticLabel"), "HAPTIC : ON");
  EXPECT_EQ(Text_Of("AudioLabel"), "AUDIO : ON");
  EXPECT_TRUE(Global_Vars::hapticTRG);
  EXPECT_TRUE(Global_Vars::audioTRG);
  controler->haptic_triger();
  controler->Audio_triger();
  // The default of -1 keeps a key that was never written apart from a stored 0 or 1.
  EXPECT_EQ(tx::prefs::get_int("Haptic", -1), 1);
  EXPECT_EQ(tx::prefs::get_int("Audio", -1), 1);
  Frames();
  EXPECT_EQ(Text_Of("HapticLabel"), "HAPTIC : OFF");
}

// Settings stored off before the scene starts: the first press turns them on.
class Restarted : public Loop {
 protected:
  // The preferences are stored here because this runs while the scene is still being put together.
  // After Loop::SetUp it would be too late: start-up has set the two flags by then.
  void Add_Objects(nlohmann::json& objects) override {
    tx::prefs::set_int("Haptic", 1);
    tx::prefs::set_int("Audio", 1);
    Loop::Add_Objects(objects);
  }
};

TEST_F(Restarted, TheFirstPressChangesTheSetting) {
  // No frame has run yet, so the flags got these values from start-up and not from the main loop.
  EXPECT_FALSE(Global_Vars::hapticTRG);
  EXPECT_FALSE(Global_Vars::audioTRG);
  controler->haptic_triger();
  controler->Audio_triger();
  EXPECT_EQ(tx::prefs::get_int("Haptic", -1), 0);
  EXPECT_EQ(tx::prefs::get_int("Audio", -1), 0);
  Frames();
  EXPECT_EQ(Text_Of("HapticLabel"), "HAPTIC : ON");
  EXPECT_EQ(Text_Of("AudioLabel"), "AUDIO : ON");
}

// The loop's part of an advance: it starts the board advance (which pauses
// play at once) and moves the barrier on, once.
TEST_F(Loop, ReachingTheBarrierStartsTheAdvanceAndRaisesIt) {
  Frames();
  // Id 7 of series 0 is labelled "256", the barrier of a new game. Spawning it directly stands in
  // for the merge.
  Spawn_Fn::Ball_Spwan(7, 0, {0, -4, 0}, 2);  // a merge made "256"
  Frames();
  EXPECT_TRUE(Global_Vars::UI_STATUS);
  EXPECT_EQ(Controler::ANS, 512);
  EXPECT_EQ(Controler::PROD, 512);
  EXPECT_EQ(Controler::Barrier_Limit, "512");
  // The stage is still 0 after this advance, so the window stays where it was; it first moves when
  // the barrier goes from "1024" to "2048".
  EXPECT_EQ(Controler::Spawn_VALUES, (std::array<std::int32_t, 4>{0, 1, 2, 3}));

  // The old label no longer matches once the advance is over.
  Global_Vars::UI_STATUS = false;
  // The merge label is put back by hand. It is compared with the raised barrier, "512", so the
  // same "256" cannot start a second advance.
  Controler::Barrier_Check = "256";
  Frames();
  EXPECT_EQ(Controler::Barrier_Limit, "512");
  EXPECT_EQ(Controler::ANS, 512);
}

TEST_F(Loop, ABarrierOf1024RaisesTheStageAndTheWindow) {
  Frames();
  Controler::Barrier_Limit = "1024";
  Controler::ANS = Controler::PROD = 1024;
  Spawn_Fn::Ball_Spwan(9, 0, {0, -4, 0}, 2);
  Frames();
  EXPECT_EQ(Controler::Barrier_Limit, "2048");
  EXPECT_EQ(Controler::SERIES_STAGE, 1);
  // ANS and PROD part here: the barrier reads "2048", but PROD starts again at 2 for the new
  // stage.
  EXPECT_EQ(Controler::PROD, 2);
  EXPECT_EQ(Controler::Spawn_VALUES, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Controler::SpawnSERIES_VALUES, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
}

TEST_F(Loop, RewardGoldShowsAtTheNextFrame) {
  // Compared with the gold held before, so the test does not depend on what the store starts with.
  const int before = Store_Fn::E_Currency_int.Gold();
  controler->Reward_Set(75);
  EXPECT_EQ(Store_Fn::E_Currency_int.Gold(), before + 75);
  // The store has the gold at once, but the display is written by the main loop and needs a frame
  // to catch up.
  Frames();
  EXPECT_EQ(Text_Of("GC_DP"), std::to_string(before + 75));
  // These two switch the same flag that a board advance uses to pause play, so an open menu stops
  // the loop in the same way.
  controler->GUI_On();
  EXPECT_TRUE(Global_Vars::UI_STATUS);
  controler->GUI_Off();
  EXPECT_FALSE(Global_Vars::UI_STATUS);
}
