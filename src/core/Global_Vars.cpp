/*
 * Fills the shared context in one pass. The small helpers do the single lookups: when one fails,
 * it adds a line to a common list and hands back an empty reference, so awake() can carry on and
 * throw once at its end. The order inside awake() matters, because an object must be found before
 * it is hidden. Lists numbered by skin are reached through ball_Type() and port_Type(), which turn
 * a number into a pointer to the matching static vector.
 */
#include "core/Global_Vars.h"

#include <array>
#include <stdexcept>
#include <string>

#include "core/Ball_Ladder.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/camera.h"

namespace {

// What start-up could not find, reported together at its end.
std::vector<std::string> missing;

// Tag lookups see only active objects: anything start-up hides is found first.
tx::ObjectRef Find(std::string_view tag) {
  const tx::ObjectRef o = tx::find_with_tag(tag);
  if (!tx::alive(o)) missing.push_back("object tagged \"" + std::string(tag) + "\"");
  return o;
}

// Two different failures are told apart: a tag nobody carries is reported by Find(), an object
// without a T is reported here under the name given as kind.
template <class T>
tx::Ref<T> On(std::string_view tag, std::string_view kind) {
  const tx::ObjectRef o = Find(tag);
  if (!tx::alive(o)) return {};
  const tx::Ref<T> c = o.get<T>();
  if (!tx::alive(c)) missing.push_back(std::string(kind) + " on \"" + std::string(tag) + "\"");
  return c;
}

tx::TemplateRef Load(const std::string& path) {
  const tx::TemplateRef t = tx::load_template(path);
  if (!tx::alive(t)) missing.push_back("template \"" + path + "\"");
  return t;
}

void Hide(tx::ObjectRef o) {
  if (tx::alive(o)) o.set_active(false);
}

}  // namespace

// The table holds the addresses of the static vectors, not copies, so a caller sees and can change
// the current contents. The range test comes before the cast, which would turn -1 into a huge
// index.
std::vector<tx::TemplateRef>* Global_Vars::ball_Type(int skin) {
  static const std::array<std::vector<tx::TemplateRef>*, Ball_Ladder::SKIN_COUNT> skins = {
      &ball_Type_0, &ball_Type_1, &ball_Type_2, &ball_Type_3, &ball_Type_4,  &ball_Type_5,
      &ball_Type_6, &ball_Type_7, &ball_Type_8, &ball_Type_9, &ball_Type_10, &ball_Type_11};
  return skin >= 0 && skin < Ball_Ladder::SKIN_COUNT ? skins[static_cast<std::size_t>(skin)] : nullptr;
}

std::vector<tx::ObjectRef>* Global_Vars::port_Type(int skin) {
  static const std::array<std::vector<tx::ObjectRef>*, LEVEL_SKIN_COUNT> groups = {
      &port_Type_0, &port_Type_1, &port_Type_2, &port_Type_3, &port_Type_4, &port_Type_5, &port_Type_6};
  return skin >= 0 && skin < LEVEL_SKIN_COUNT ? groups[static_cast<std::size_t>(skin)] : nullptr;
}

// The list of missing items outlives the component, so it is emptied first; otherwise a second
// start would report the failures of the one before.
void Global_Vars::awake() {
  missing.clear();
  for (int skin = 0; skin < Ball_Ladder::SKIN_COUNT; ++skin) {
    std::vector<tx::TemplateRef>& templates = *ball_Type(skin);
    // Sized before loading, so that a template that fails leaves an empty entry and the later ones
    // keep their ladder id as index.
    templates.assign(Ball_Ladder::ID_COUNT, tx::TemplateRef());
    for (int id = 0; id < Ball_Ladder::ID_COUNT; ++id)
      templates[static_cast<std::size_t>(id)] = Load(Ball_Ladder::template_path(skin, id));
  }

  gravity = 5.0f;

  raycast_start = Find("Raycast_Start");
  Projecting_line = On<tx::LineRenderer>("Raycast_Start", "line renderer");
  if (tx::alive(Projecting_line)) Projecting_line->set_enabled(false);

  non_canvas = Find("Non_Canvas");
  displaySpwanPoint = Find("D_SpwanPoint");
  // A skin without tagged objects simply gets an empty group; unlike the single lookups, this is
  // not reported.
  for (int skin = 0; skin < LEVEL_SKIN_COUNT; ++skin) *port_Type(skin) = tx::find_all_with_tag("Port-" + std::to_string(skin));
  Hide(non_canvas);

  BallTYPE_Container.assign(Ball_Ladder::ID_COUNT, tx::ObjectRef());
  for (int id = 0; id < Ball_Ladder::ID_COUNT; ++id)
    BallTYPE_Container[static_cast<std::size_t>(id)] = Find("BT_C-" + std::to_string(id));

  particles = {On<tx::ParticleEffect>("parti_1", "particle effect"), On<tx::ParticleEffect>("parti_2", "particle effect"),
               On<tx::ParticleEffect>("parti_3", "particle effect")};
  for (const auto& effect : particles)
    if (tx::alive(effect)) effect->stop();

  audio_merge_obj = Find("aud_merge");
  audio_colosion_obj = Find("aud_collosion");

  // The list is static and would otherwise still hold the balls of an earlier scene.
  TotalBalls_Spwaned.clear();

  Spwan_Point = Find("SpwanPoint");
  // The main camera is the one tagged so; during start-up the runtime's own
  // lookup may not see it yet, since the camera is not enabled until its turn.
  if (const tx::ObjectRef camera = tx::find_with_tag("MainCamera"); tx::alive(camera))
    main_cam = camera.get<tx::Camera>();
  // Also reached when the tagged object carries no camera; only if both ways fail is the camera
  // reported.
  if (!tx::alive(main_cam)) main_cam = tx::main_camera();
  if (!tx::alive(main_cam)) missing.push_back("main camera");

  Frame_1 = Find("Frame-1");
  Frame_2 = Find("Frame-2");
  Frame_Cap = Find("Frame-Cap");
  Lock_Ring = Find("Lock_Ring");
  Lock_Ball = Find("Lock_Ball");

  PowerUP_Buttons = {Find("PUP_2X"), Find("PUP_Lighting"), Find("PUP_Cancle")};
  Hide(PowerUP_Buttons[2]);

  // Sized first because entry 1 is filled before entry 0. The indices match PowerUP_Buttons: 0 is
  // 2X, 1 is Lighting.
  PowerUP_AD_Buttons.assign(2, tx::ObjectRef());
  PowerUP_AD_Buttons[1] = Find("Lighting_AD_PUP");
  PowerUP_AD_Buttons[0] = Find("2X_AD_PUP");
  Hide(PowerUP_AD_Buttons[0]);
  Hide(PowerUP_AD_Buttons[1]);

  PowerUP_CountDisplays = {On<tx::Text>("PUP_2X_DP", "text"), On<tx::Text>("PUP_Lighting_DP", "text")};
  PUP_Balls = {Load("PowerUps/2X_Ball"), Load("PowerUps/Lighting_Ball")};
  Coins_Displays = {On<tx::Text>("GC_DP", "text")};

  Level_Ctrl = Find("LVL_CTRL");
  Level_Panel = Find("LVL_PANEL");
  level_Display_Text = On<tx::Text>("lvl_no_display", "text");
  // Hidden only now, after the level text has been looked up.
  Hide(Level_Ctrl);
  Hide(Level_Panel);

  Score_display = On<tx::Text>("LVL_PresentScore", "text");
  HighScore_Display = On<tx::Text>("LVL_HighScore", "text");
  Level_Present = On<tx::Text>("LVL_Previous", "text");
  Level_Next = On<tx::Text>("LVL_Next", "text");
  Level_slider = On<tx::Slider>("LVL_Slider", "slider");

  Control_Panel = Find("ctrl_panel");
  Coins_Display_Panel = Find("coins_display");

  GameOver_Panel = Find("GameOver_Panel");
  Hide(GameOver_Panel);
  Level_Reward_Panel = Find("Level_panel_Panel");
  Hide(Level_Reward_Panel);

  Hand_Ctrl = Find("Hand_Ctrl");
  if (tx::alive(Hand_Ctrl)) Hand_Ctrl.set_active(true);

  // With only Frame-1 and the 2X ball missing, the text reads: the game scene lacks object tagged
  // "Frame-1", template "PowerUps/2X_Ball".
  if (!missing.empty()) {
    std::string message = "the game scene lacks";
    for (std::size_t i = 0; i < missing.size(); ++i) message += (i == 0 ? " " : ", ") + missing[i];
    throw std::runtime_error(message);
  }
}

void Global_Vars::Register() { tx::register_component<Global_Vars>("Global_Vars"); }
