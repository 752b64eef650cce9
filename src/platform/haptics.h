// Haptic feedback patterns, behind one global switch. Headless runs record them.
#pragma once

namespace tx::haptics {

enum class Pattern { soft_impact, rigid_impact, medium_impact, warning, success };

// Plays the pattern, unless haptics are switched off.
void play(Pattern p);
void set_enabled(bool on);
bool enabled();

}  // namespace tx::haptics
