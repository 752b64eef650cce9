// Makes the core and play component types known to scene files by name.
#pragma once

void register_core_play_types();
