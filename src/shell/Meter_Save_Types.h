// Registers the score meter, panel tween, save file and store types with the
// runtime, so scene data can name them and their operations.
#pragma once

void register_meter_save_types();
