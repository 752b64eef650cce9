// Makes the board advance, the overflow line and the delayed buttons known
// to scene files by name.
#pragma once

void register_progression_types();
