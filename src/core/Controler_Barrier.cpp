// The barrier and the spawn window: plain arithmetic on the controller's
// class-level state, kept apart from the frame loop.
#include <cstdint>

#include "core/Ball_Ladder.h"
#include "core/Controler.h"
#include "core/Wrapping.h"

void Controler::Barrier_Advance() {
  // Unchecked past the end of the ladder: ANS runs on, wrapping.
  ANS = wrapping_add(PROD, PROD);
  PROD = ANS;
  // Past "2048QDI" the stage leaves the ladder and the text stays as it was.
  if (SERIES_STAGE >= 0 && SERIES_STAGE <= 16) Barrier_Limit = Ball_Ladder::barrier_text(ANS, SERIES_STAGE);
  if (ANS == 2048) {
    PROD = 2;
    SERIES_STAGE += 1;
  }
  if (SERIES_STAGE >= 1) Spawn_Window_Up();
}

void Controler::Barrier_Reset() {
  Spawn_VALUES = {0, 1, 2, 3};
  Barrier_Limit = "256";
  ANS = 256;
  PROD = 256;
  SERIES_STAGE = 0;
}

void Controler::Spawn_Window_Up() {
  for (std::int32_t& id : Spawn_VALUES) id += 1;
  Spawn_SERIES += 1;
  // After 2048 comes 4 of the next series, never 2 again.
  for (std::int32_t& id : Spawn_VALUES)
    if (id >= 11) id = 1;
  Refresh_Window();
}

void Controler::Refresh_Window() {
  Spawn_setVALUES = Spawn_VALUES;
  for (std::size_t i = 0; i < SpawnSERIES_VALUES.size(); ++i)
    SpawnSERIES_VALUES[i] = Spawn_SERIES + static_cast<std::int32_t>(i);
}

Ball_Ladder::Point Controler::Candidate(int index, int previous_series) {
  const auto i = static_cast<std::size_t>(index);
  const std::optional<int> band = Ball_Ladder::series_of_position(SpawnSERIES_VALUES[i]);
  return {Spawn_setVALUES[i], band.value_or(previous_series)};
}
