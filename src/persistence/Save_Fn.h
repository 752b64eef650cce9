// The save file: the whole board and the player's progress in one file,
// "KELPSAV_V1_alpha_320.sgs" in the per-user data directory.
//
// Save() builds the record from the live state at once but writes the file
// at most once a frame: the newest record waits in memory and the component's
// next frame step (or its destruction, or the application losing focus)
// writes it. Load() reads that newest record when one waits, so a save and a
// load in the same frame agree. The file is replaced whole through a
// temporary file, so a failed write leaves the previous save intact.
#pragma once

#include <cstdint>
#include <optional>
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

  // Writes the waiting record now, if there is one. False if the write failed
  // (the record then keeps waiting and the old file stays as it was).
  static bool Flush();
  static bool Save_Pending() { return _Pending.has_value(); }

  // For reports: saves asked for, and files actually written.
  static inline std::int64_t Saves_Made = 0;
  static inline std::int64_t Files_Written = 0;

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;
  void on_focus(bool focused) override;
  void on_pause(bool paused) override;

  static void Register();

 private:
  // What Load() finds at _Path.
  enum class File_State { Missing, Read, Damaged };
  static File_State Read_File(Save_Game& out);

  static inline std::optional<Save_Game> _Pending;
  // Set when an unreadable file could not be moved aside: nothing may then
  // overwrite it, so the game plays on without saving.
  static inline bool _Writes_Held = false;
};
