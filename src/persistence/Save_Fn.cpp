#include "persistence/Save_Fn.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "persistence/stream/save_stream.h"
#include "platform/camera.h"
#include "platform/files.h"
#include "play/Spawn_Fn.h"
#include "play/collision_Fn.h"
#include "progression/Level_Fn.h"
#include "store/Store_Fn.h"

namespace {

void purge_board_list() {
  std::erase_if(Global_Vars::TotalBalls_Spwaned, [](tx::ObjectRef b) { return !tx::alive(b); });
}

// The context's camera, or the scene's main camera if the context found none
// (a camera is only found once it is awake).
tx::ObjectRef camera_object() {
  if (tx::alive(Global_Vars::main_cam)) return Global_Vars::main_cam.object();
  const tx::Ref<tx::Camera> cam = tx::main_camera();
  return tx::alive(cam) ? cam.object() : tx::ObjectRef();
}

tx::Vec3 position_or_zero(tx::ObjectRef o) { return tx::alive(o) ? o.position() : tx::Vec3{}; }

void place(tx::ObjectRef o, tx::Vec3 p) {
  if (tx::alive(o)) o.set_position(p);
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

// ---------------------------------------------------------------- record

Save_Fn::Save_Game Save_Fn::Make_Record() {
  purge_board_list();

  Save_Game s;
  s.level = Level_Fn::level;
  s.score = Level_Fn::score;
  s.high_score = Level_Fn::high_score;
  s.slidervalue = Level_Fn::slider_value;
  s.Barrier_lmit = Controler::Barrier_Limit;
  s.Barrier_Product = Controler::PROD;
  s.Barrier_Ans = Controler::ANS;
  s.Barrier_Series = Controler::SERIES_STAGE;
  s.Frame_1_Pos_Y = position_or_zero(Global_Vars::Frame_1).y;
  s.Frame_2_Pos_Y = position_or_zero(Global_Vars::Frame_2).y;
  const tx::Vec3 cam = position_or_zero(camera_object());
  s.Cam_Pos_Y = cam.y;
  s.Cam_Pos_Z = cam.z;
  s.Ball_skinID = Global_Vars::Ball_SKIN_ID;
  s.Level_skinID = Global_Vars::LEVEL_SKIN_ID;
  s.goldcoins = Store_Fn::E_Currency_int.Gold();
  s.SV0 = Controler::Spawn_VALUES[0];
  s.SV1 = Controler::Spawn_VALUES[1];
  s.SV2 = Controler::Spawn_VALUES[2];
  s.SV3 = Controler::Spawn_VALUES[3];
  s.SS = Controler::Spawn_SERIES;
  s.PUP_2x_Count = Global_Vars::PowerUP_2X_Count;
  s.PUP_Lighting_Count = Global_Vars::PowerUP_Lighting_Count;
  s.FW_SpinRemaing = Global_Vars::Spins_Remaining;

  for (tx::ObjectRef ball : Global_Vars::TotalBalls_Spwaned) {
    const auto merge = ball.get<collision_Fn>();
    if (!tx::alive(merge)) continue;  // every board ball has one; a stray object is not a ball
    const tx::Vec3 p = ball.position();
    s.Ball_infolist.push_back({p.x, p.y, merge->this_ballID, merge->this_ballSERIES});
  }
  for (std::int32_t n : Store_Fn::opened_locks_values_balls) s.Ball_Lockslist.push_back({n});
  for (std::int32_t n : Store_Fn::opened_locks_values_levels) s.Level_Lockslist.push_back({n});

  s.ballList_count = static_cast<std::int32_t>(s.Ball_infolist.size());
  s.ballLockList_count = static_cast<std::int32_t>(s.Ball_Lockslist.size());
  s.levelLockList_count = static_cast<std::int32_t>(s.Level_Lockslist.size());
  return s;
}

void Save_Fn::Apply_Record(const Save_Game& s) {
  // Non-finite heights come only from a hand-edited file; the scene's places stand then.
  if (finite(s.Frame_1_Pos_Y)) place(Global_Vars::Frame_1, {0.0f, s.Frame_1_Pos_Y, 0.0f});
  if (finite(s.Frame_2_Pos_Y)) place(Global_Vars::Frame_2, {0.0f, s.Frame_2_Pos_Y, 0.0f});
  if (finite(s.Cam_Pos_Y) && finite(s.Cam_Pos_Z)) {
    place(Global_Vars::Frame_Cap, {0.0f, s.Cam_Pos_Y, 0.0f});
    place(camera_object(), {0.0f, s.Cam_Pos_Y, s.Cam_Pos_Z});
  }

  Level_Fn::level = s.level;
  Level_Fn::score = s.score;
  Level_Fn::high_score = s.high_score;
  Level_Fn::slider_value = s.slidervalue;

  Controler::Spawn_VALUES = {s.SV0, s.SV1, s.SV2, s.SV3};
  Controler::Spawn_SERIES = s.SS;
  Controler::Barrier_Limit = s.Barrier_lmit.value_or(std::string());
  Controler::PROD = s.Barrier_Product;
  Controler::ANS = s.Barrier_Ans;
  Controler::SERIES_STAGE = s.Barrier_Series;

  // A ball skin off the table would make every restored ball vanish at the next
  // save; such a file gets the first skin instead.
  Global_Vars::Ball_SKIN_ID = Global_Vars::ball_Type(s.Ball_skinID) != nullptr ? s.Ball_skinID : 0;
  Global_Vars::LEVEL_SKIN_ID = s.Level_skinID;
  Store_Fn::E_Currency_int.save_gold(s.goldcoins);
  Global_Vars::PowerUP_2X_Count = s.PUP_2x_Count;
  Global_Vars::PowerUP_Lighting_Count = s.PUP_Lighting_Count;
  Global_Vars::Spins_Remaining = s.FW_SpinRemaing;

  // The counts say how many entries to take, never more than the list holds.
  const std::size_t balls = save_stream::entries_to_use(s.ballList_count, s.Ball_infolist);
  for (std::size_t i = 0; i < balls; ++i) {
    const Ball_info& b = s.Ball_infolist[i];
    // A ladder id outside 0..10 names no template; such an entry is skipped.
    if (b.ball_id < 0 || b.ball_id > 10 || !finite(b.x_pos) || !finite(b.y_pos)) continue;
    pos = {b.x_pos, b.y_pos, 0.0f};
    Spawn_Fn::Ball_Spwan(b.ball_id, b.ball_series, pos, 2);
  }

  auto& ball_locks = Store_Fn::opened_locks_values_balls;
  ball_locks.clear();
  const std::size_t n_ball_locks = save_stream::entries_to_use(s.ballLockList_count, s.Ball_Lockslist);
  for (std::size_t i = 0; i < n_ball_locks; ++i) ball_locks.push_back(s.Ball_Lockslist[i].Ball_Lock_value);
  auto& level_locks = Store_Fn::opened_locks_values_levels;
  level_locks.clear();
  const std::size_t n_level_locks = save_stream::entries_to_use(s.levelLockList_count, s.Level_Lockslist);
  for (std::size_t i = 0; i < n_level_locks; ++i) level_locks.push_back(s.Level_Lockslist[i].level_Lock_value);

  Store_Fn::Set_LevelSKIN();
  if (!tx::alive(Spawn_Fn::SPWANED_Lock_Ball)) Controler::lock_Ball_Spwan();
  Controler::PUP_Count_Displays();
  Store_Fn::Update_Curency();
  Level_Fn::Score_Display_Update();
}

void Save_Fn::New_Game() {
  Controler::Barrier_Reset();
  Global_Vars::Spins_Remaining = 1;
  Level_Fn::level = 1;
  Global_Vars::Ball_SKIN_ID = 0;
  Global_Vars::LEVEL_SKIN_ID = 0;
  Global_Vars::PowerUP_2X_Count = 3;
  Global_Vars::PowerUP_Lighting_Count = 3;
  Global_Vars::SPAWAN_STATUS = true;
  Global_Vars::UI_STATUS = false;
  Store_Fn::E_Currency_int.Add_Gold(0);
  Store_Fn::Set_LevelSKIN();
  Controler::lock_Ball_Spwan();
  Controler::PUP_Count_Displays();
  Store_Fn::Update_Curency();
  Level_Fn::Score_Display_Update();
  Save();
}

// ---------------------------------------------------------------- save and load

void Save_Fn::Save() {
  // The purge is part of every save: other parts see the live list shortened at once.
  purge_board_list();
  _Dirty = true;
  Saves_Made += 1;
}

bool Save_Fn::Flush() {
  if (!_Dirty) return true;
  if (_Path.empty()) return false;  // no save component in this scene: nothing to write to
  return Write(Make_Record());
}

bool Save_Fn::Write(const Save_Game& save) {
  if (_Writes_Held) {
    _Dirty = false;
    return false;
  }
  const std::vector<std::uint8_t> bytes = save_stream::write_save(save);
  // The files service writes beside the old file, flushes and renames over
  // it, and says on the error stream when it cannot. A failed write stays
  // due and is tried again at the next frame.
  if (!tx::files::write_atomic(_Path, bytes)) return false;
  _Dirty = false;
  Files_Written += 1;
  return true;
}

Save_Fn::File_State Save_Fn::Read_File(Save_Game& out) {
  if (!tx::files::exists(_Path)) return File_State::Missing;

  std::string reason;
  if (auto bytes = tx::files::read_all(_Path, &reason)) {
    save_stream::Read_Result read = save_stream::read_save(*bytes);
    if (read) {
      out = std::move(*read.save);
      return File_State::Read;
    }
    reason = read.error;
  }
  // Keep what cannot be read beside the new save, so nothing is lost; the
  // player starts a new game.
  if (!tx::files::keep_aside(_Path, "save file cannot be read (" + reason + "); starting a new game")) {
    std::cerr << "tumbrelix: " << _Path << " can neither be read nor moved aside; this game will not be saved\n";
    _Writes_Held = true;
  }
  return File_State::Damaged;
}

void Save_Fn::Load() {
  // A save of this frame may still wait to be written: the live state is newer
  // than the file, so it is written now and applied as it stands.
  if (_Dirty && !_Path.empty()) {
    const Save_Game newest = Make_Record();
    Write(newest);
    Apply_Record(newest);
    return;
  }
  Save_Game s;
  switch (Read_File(s)) {
    case File_State::Read:
      Apply_Record(s);
      return;
    case File_State::Missing:
    case File_State::Damaged:
      New_Game();
      return;
  }
}

// ---------------------------------------------------------------- component

void Save_Fn::awake() {
  _Path = tx::files::data_dir() + std::string(File_Name);
  // This run starts from the file: nothing of an earlier run is due, and this
  // run's load decides afresh whether the file may be written.
  _Dirty = false;
  _Writes_Held = false;
}

void Save_Fn::start() {
  Load();
  Global_Vars::SPAWAN_STATUS = true;
  Global_Vars::UI_STATUS = false;
  Save();
}

void Save_Fn::update() { Flush(); }

// A phone may end a paused application without warning.
void Save_Fn::on_focus(bool focused) {
  if (!focused) Flush();
}

void Save_Fn::on_pause(bool paused) {
  if (paused) Flush();
}

// A save asked for late in the last frame would otherwise be lost with the scene.
void Save_Fn::on_quit() { Flush(); }

void Save_Fn::Register() { tx::register_component<Save_Fn>("Save_Fn"); }
