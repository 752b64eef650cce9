/*
 * Samples the game's global state after each frame and derives counts by comparing it with the
 * previous sample. It therefore has to be called every frame, or changes in between blur together.
 * The JSON mixes these counters with score, level and save counts read from the game at the moment
 * of writing, while the bot's two counts are filled in from outside.
 */
#include "hosts/headless/report.h"

#include <fstream>
#include <ostream>
#include <system_error>

#include "core/Controler.h"
#include "core/Global_Vars.h"
#include "hosts/headless/autoplay.h"
#include "persistence/Save_Fn.h"
#include "platform/time.h"
#include "progression/Level_Fn.h"

namespace tx::headless {

namespace {
// The barrier of a new game: a change to it is a new game, not an advance.
constexpr const char* new_game_barrier = "256";
}  // namespace

void GameReport::after_frame(std::ostream& progress) {
  frames_ = frame_count();
  seconds_ = time_since_start();

  // Every merge adds exactly 10 to the score; a game over sets it to 0.
  const std::int32_t score = Level_Fn::score;
  if (score > last_score_) merges_ += (score - last_score_) / 10;
  // After a reset the score has grown from 0 again, so all of it is new: 150 falling to 20 adds 2
  // merges.
  if (score < last_score_) merges_ += score / 10;
  last_score_ = score;

  // The first sample only records the barrier; otherwise the one found at the start would count as
  // an advance from the empty string.
  if (sampled_ && Controler::Barrier_Limit != last_barrier_ && Controler::Barrier_Limit != new_game_barrier)
    ++advances_;
  last_barrier_ = Controler::Barrier_Limit;
  sampled_ = true;

  const bool shown = alive(Global_Vars::GameOver_Panel) && Global_Vars::GameOver_Panel.active_self();
  // Counts only the change from hidden to shown, so a panel that stays up for 200 frames is one
  // game over.
  if (shown && !game_over_shown_) ++game_overs_;
  game_over_shown_ = shown;

  balls_ = static_cast<std::int64_t>(read_board().size());

  // Frame times add up to a hair under each whole minute.
  const auto minute = static_cast<std::int64_t>((seconds_ + 1e-6) / 60.0);
  // If one frame crosses several minutes, only the latest is printed.
  if (minute > minutes_printed_) {
    minutes_printed_ = minute;
    progress << "minute " << minute << ": score " << score << ", level " << Level_Fn::level << ", merges "
             << merges_ << ", balls " << balls_ << ", barrier " << Controler::Barrier_Limit << ", saves "
             << Save_Fn::Files_Written << '\n'
             << std::flush;
  }
}

nlohmann::json GameReport::json() const {
  return {
      {"frames", frames_},
      {"seconds", seconds_},
      {"score", Level_Fn::score},
      {"high_score", Level_Fn::high_score},
      {"level", Level_Fn::level},
      {"merges", merges_},
      {"balls", balls_},
      {"barrier", Controler::Barrier_Limit},
      {"saves", Save_Fn::Saves_Made},
      {"files_written", Save_Fn::Files_Written},
      {"game_overs", game_overs_},
      {"advances", advances_},
      {"drops", drops},
      {"panels_closed", panels_closed},
  };
}

bool GameReport::write(const std::filesystem::path& file, std::string& error) const {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    // The inner block closes the stream before the rename, which Windows can refuse for an open
    // file.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << json().dump(2) << '\n';
    // Flushing brings out errors still held in the buffer, so the test below sees them as well as
    // a failed open.
    out.flush();
    if (!out) {
      error = "cannot write the report " + file.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    error = "cannot write the report " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace tx::headless
