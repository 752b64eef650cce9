#include "progression/Level_Fn.h"

#include <string>

#include "core/Global_Vars.h"
#include "core/Wrapping.h"
#include "platform/ads.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "shell/ScaleTween.h"

namespace {
// One merge's worth of meter. Summed in single precision: 29 steps from empty
// pass 1.0, so the 30th merge finds the slider full.
constexpr float meter_step = 0.035f;
}  // namespace

void Level_Fn::LvL_UP(int value) {
  score = wrapping_add(score, value);
  if (score >= high_score) high_score = score;
  slider_value = slider_value + meter_step;

  // The slider still shows the last display update, clamped to its range; the
  // step just added is not on it yet.
  if (Global_Vars::Level_slider->value() == 1.0f) {
    level = wrapping_add(level, 1);
    slider_value = 0.0f;
    Global_Vars::UI_STATUS = true;
    Global_Vars::Control_Panel.set_active(false);
    Global_Vars::Coins_Display_Panel.set_active(false);
    Global_Vars::Level_Ctrl.set_active(true);
    Global_Vars::Level_Panel.set_active(true);
    if (auto tween = Global_Vars::Level_Panel.get<ScaleTween>(); tx::alive(tween)) tween->OnOpen();
    Global_Vars::level_Display_Text->text = std::to_string(level);
    Global_Vars::particles[2]->play();
  }
  Score_Display_Update();
}

void Level_Fn::Score_Display_Update() {
  Global_Vars::Score_display->text = std::to_string(score);
  Global_Vars::HighScore_Display->text = std::to_string(high_score);
  Global_Vars::Level_Present->text = std::to_string(level);
  Global_Vars::Level_Next->text = std::to_string(wrapping_add(level, 1));
  Global_Vars::Level_slider->set_value(slider_value);
}

void Level_Fn::ad_on_level() {
  level_count += 1;
  if (level_count >= 2) {
    tx::ads::show_interstitial();
    level_count = 0;
  }
}

void Level_Fn::LvL_Panel_Close() {
  Global_Vars::Level_Panel.set_active(false);
  Global_Vars::Level_Ctrl.set_active(false);
  Global_Vars::Control_Panel.set_active(true);
  Global_Vars::Coins_Display_Panel.set_active(true);
  Global_Vars::UI_STATUS = false;
}

void Level_Fn::Register() {
  tx::register_component<Level_Fn>("Level_Fn")
      .op("ad_on_level", &Level_Fn::ad_on_level)
      .op("LvL_Panel_Close", &Level_Fn::LvL_Panel_Close);
}
