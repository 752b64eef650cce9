// The save file: the whole board and the player's progress in one file,
// "KELPSAV_V1_alpha_320.sgs" in the per-user data directory.
//
// Save() purges the board list and marks the game as due for saving; the
// component's next frame step (or the application losing focus) builds the
// record from the live state and writes it, so the many saves of one frame
// (every restored ball saves as it starts) cost one record and one write.
// Load() while a save is due writes and applies the live state instead of
// reading the older file. The file is replaced whole through a temporary
// file, so a failed write leaves the previous save intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/stream/save_records.h"
#include "platform/math.h"
#include "platform/scene.h"

class Save_Fn : public tx::Component {
 public:
  using Save_Game = save_stream::Save_Game;
  using Ball_info = save_stream::Ball_info;
  using Ball_Locks_check = save_stream::Ball_Locks_check;
  using Level_Locks_check = save_stream::Level_Locks_check;

  static constexpr std::string_view File_Name = "/KELPSAV_V1_alpha_320.sgs";

  static inline std::string _Path;
  static inline tx::Vec3 pos;

  static void Save();
  static void Load();

  // The live state as a record, and a record applied to the live state.
  static Save_Game Make_Record();
  static void Apply_Record(const Save_Game& save);
  static void New_Game();

  // Writes the live state now if a save is due. False if the write failed
  // (the save then stays due and the old file stays as it was).
  static bool Flush();
  static bool Save_Pending() { return _Dirty; }

  // For reports: saves asked for, and files actually written.
  static inline std::int64_t Saves_Made = 0;
  static inline std::int64_t Files_Written = 0;

  void awake() override;
  void start() override;
  void update() override;
  void on_focus(bool focused) override;
  void on_pause(bool paused) override;
  void on_quit() override;

  static void Register();

 private:
  // What Load() finds at _Path.
  enum class File_State { Missing, Read, Damaged };
  static File_State Read_File(Save_Game& out);

  static bool Write(const Save_Game& save);

  static inline bool _Dirty = false;
  // Set when an unreadable file could not be moved aside: nothing may then
  // overwrite it, so the game plays on without saving.
  static inline bool _Writes_Held = false;
};
