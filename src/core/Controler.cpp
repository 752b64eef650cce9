/*
 * Runs the game's per-frame control and the handlers for its settings and menu. Each update first
 * applies the stored settings, then, unless UI_STATUS is set, saves on a timer, checks the barrier
 * and spawns the next ball when one is due. It shares its state with the rest of the game through
 * the statics of Global_Vars and Spawn_Fn, so the order of the steps in update matters.
 */
#include "core/Controler.h"

#include "persistence/Save_Fn.h"
#include "platform/scenes.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "play/Spawn_Fn.h"
#include "progression/Level_Movement_Fn.h"
#include "store/Store_Fn.h"

namespace {

// The stored number means "off": a missing key reads as 0, which leaves the setting on by default.
bool Stored_Off(const char* key) { return tx::prefs::get_int(key, 0) != 0; }

void Set_Volume(tx::ObjectRef holder, float volume) {
  if (!tx::alive(holder)) return;
  if (const auto source = holder.get<tx::AudioSource>(); tx::alive(source)) source->volume = volume;
}

}  // namespace

void Controler::fields(tx::Fields& f) {
  f.field("_RandomValue", _RandomValue);
  f.field("_Ran_MAX", _Ran_MAX);
  f.field("_Ran_MIN", _Ran_MIN);
  f.field("Ball_ID", Ball_ID);
  f.field("Ball_Series", Ball_Series);
  f.field("time", time);
  f.field("timelmit", timelmit);
  f.field("audiio_Text", audiio_Text);
  f.field("haptic_Text", haptic_Text);
}

void Controler::awake() {
  Spawn_setVALUES = {};
  Spawn_VALUES = {};
  SpawnSERIES_VALUES = {};
  _Ran_MIN = 0;
  // Taken from the container's own size, so the upper bound of the draw in update follows a change
  // of its length.
  _Ran_MAX = static_cast<std::int32_t>(Spawn_setVALUES.size());
  time = 0.0f;
  timelmit = 3.0f;
  // The toggles start from what is stored, so the first press after a
  // restart changes the setting instead of storing it again.
  Global_Vars::hapticTRG = !Stored_Off("Haptic");
  Global_Vars::audioTRG = !Stored_Off("Audio");
}

void Controler::start() { tx::set_target_frame_rate(300); }

void Controler::update() {
  Store_Fn::Update_Curency();

  // Read from the preferences every frame, not from the trigger flags, and before the UI_STATUS
  // return, so a toggle takes effect while the game is paused.
  const bool haptic_off = Stored_Off("Haptic");
  if (tx::alive(haptic_Text)) haptic_Text->text = haptic_off ? "HAPTIC : OFF" : "HAPTIC : ON";
  tx::haptics::set_enabled(!haptic_off);

  const bool audio_off = Stored_Off("Audio");
  if (tx::alive(audiio_Text)) audiio_Text->text = audio_off ? "AUDIO : OFF" : "AUDIO : ON";
  Set_Volume(Global_Vars::audio_merge_obj, audio_off ? 0.0f : 0.5f);
  Set_Volume(Global_Vars::audio_colosion_obj, audio_off ? 0.0f : 0.5f);

  // Everything below stands still while the flag is set, including the save timer.
  if (Global_Vars::UI_STATUS) return;

  time += tx::delta_time();
  // The timer restarts from zero and drops any overshoot, so with a limit of 3 seconds saves are
  // never closer than 3 seconds of unpaused time.
  if (time >= timelmit) {
    time = 0.0f;
    Save_Fn::Save();
  }

  Global_Vars::COLIDE_ONCE = false;

  // The test is for equality, not for having passed the limit. The level-up routine receives the
  // ball held in Collision_Spwaned_Ball at this moment.
  if (Barrier_Check == Barrier_Limit) {
    start_routine(Level_Movement_Fn::LevelUP_Ball(Spawn_Fn::Collision_Spwaned_Ball));
    Barrier_Advance();
  }

  // A missing or destroyed waiting ball counts as a request for a new one, even if nothing else
  // raised the flag.
  if (!tx::alive(Spawn_Fn::Touch_Spwaned_Ball)) Global_Vars::SPAWAN_STATUS = true;

  if (Global_Vars::SPAWAN_STATUS) {
    // Cleared before the spawn, so one request gives one ball and a request raised during the
    // spawn is kept for the next frame.
    Global_Vars::SPAWAN_STATUS = false;
    Global_Vars::Touch_STATUS = true;
    Refresh_Window();
    _RandomValue = tx::random::range(_Ran_MIN, _Ran_MAX);
    // Ball_Series still holds the previous ball's series here; the result then replaces it.
    const Ball_Ladder::Point next = Candidate(_RandomValue, Ball_Series);
    Ball_ID = next.id;
    Ball_Series = next.series;
    Spawn_Fn::Ball_Spwan(Ball_ID, Ball_Series, Global_Vars::Spwan_Point.position(), 1);
  }
}

void Controler::GUI_On() { Global_Vars::UI_STATUS = true; }

void Controler::GUI_Off() { Global_Vars::UI_STATUS = false; }

void Controler::APP_Quit() { tx::scenes::quit(); }

void Controler::Reward_Set(int amount) { Store_Fn::E_Currency_int.Add_Gold(amount); }

// The flag means "on" but the stored number means "off", hence the inversion. Pressing while on
// makes the flag false and stores 1, and the next update shows "HAPTIC : OFF".
void Controler::haptic_triger() {
  Global_Vars::hapticTRG = !Global_Vars::hapticTRG;
  tx::prefs::set_int("Haptic", Global_Vars::hapticTRG ? 0 : 1);
}

void Controler::Audio_triger() {
  Global_Vars::audioTRG = !Global_Vars::audioTRG;
  tx::prefs::set_int("Audio", Global_Vars::audioTRG ? 0 : 1);
}

void Controler::Register() {
  // The registered names are plain strings, so renaming a method does not change them.
  tx::register_component<Controler>("Controler")
      .op("GUI_On", &Controler::GUI_On)
      .op("GUI_Off", &Controler::GUI_Off)
      .op("APP_Quit", &Controler::APP_Quit)
      .op("Reward_Set", &Controler::Reward_Set)
      .op("haptic_triger", &Controler::haptic_triger)
      .op("Audio_triger", &Controler::Audio_triger)
      .op("PUP_Count_Displays", &Controler::PUP_Count_Displays)
      .op("lock_Ball_Spwan", &Controler::lock_Ball_Spwan)
      .op("PowerUP_2XBall", &Controler::PowerUP_2XBall)
      .op("PowerUP_LightingBall", &Controler::PowerUP_LightingBall)
      .op("PowerUp_Cancle", &Controler::PowerUp_Cancle);
}
