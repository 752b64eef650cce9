// The shared context of the game in progress.
//
// One component in the game scene; all of its data is class-level, read and
// written directly by name. Start-up finds the scene objects by tag and loads
// the ball templates; it leaves the flags, counters and skins to the save load.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/camera.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

class Global_Vars : public tx::Component {
 public:
  // The turn flags.
  static inline bool Touch_STATUS = false;
  static inline bool SPAWAN_STATUS = false;
  static inline bool UI_STATUS = false;
  static inline bool COLIDE_ONCE = false;

  static inline std::int32_t Ball_SKIN_ID = 0;
  static inline std::int32_t LEVEL_SKIN_ID = 0;

  static inline tx::ObjectRef raycast_start;
  static inline tx::Ref<tx::LineRenderer> Projecting_line;

  // Entry k of ball_Type_<n> is the template of ladder id k in skin n.
  static inline std::vector<tx::TemplateRef> ball_Type_0;
  static inline std::vector<tx::TemplateRef> ball_Type_1;
  static inline std::vector<tx::TemplateRef> ball_Type_2;
  static inline std::vector<tx::TemplateRef> ball_Type_3;
  static inline std::vector<tx::TemplateRef> ball_Type_4;
  static inline std::vector<tx::TemplateRef> ball_Type_5;
  static inline std::vector<tx::TemplateRef> ball_Type_6;
  static inline std::vector<tx::TemplateRef> ball_Type_7;
  static inline std::vector<tx::TemplateRef> ball_Type_8;
  static inline std::vector<tx::TemplateRef> ball_Type_9;
  static inline std::vector<tx::TemplateRef> ball_Type_10;
  static inline std::vector<tx::TemplateRef> ball_Type_11;

  static inline float gravity = 0.0f;

  static inline tx::ObjectRef non_canvas;
  static inline tx::ObjectRef displaySpwanPoint;
  static inline tx::ObjectRef Control_Panel;
  static inline tx::ObjectRef Coins_Display_Panel;
  static inline tx::ObjectRef GameOver_Panel;

  // Level skins 0..6, each a group of scene objects.
  static constexpr int LEVEL_SKIN_COUNT = 7;
  static inline std::vector<tx::ObjectRef> port_Type_0;
  static inline std::vector<tx::ObjectRef> port_Type_1;
  static inline std::vector<tx::ObjectRef> port_Type_2;
  static inline std::vector<tx::ObjectRef> port_Type_3;
  static inline std::vector<tx::ObjectRef> port_Type_4;
  static inline std::vector<tx::ObjectRef> port_Type_5;
  static inline std::vector<tx::ObjectRef> port_Type_6;

  // Entry k is the parent of every ball of ladder id k.
  static inline std::vector<tx::ObjectRef> BallTYPE_Container;
  // The board list: balls in order of arrival. Dead entries stay until a purge.
  static inline std::vector<tx::ObjectRef> TotalBalls_Spwaned;
  static inline tx::ObjectRef Spwan_Point;
  static inline tx::Ref<tx::Camera> main_cam;
  static inline tx::ObjectRef Frame_1;
  static inline tx::ObjectRef Frame_2;
  static inline tx::ObjectRef Frame_Cap;
  static inline tx::ObjectRef Lock_Ring;
  static inline tx::ObjectRef Lock_Ball;

  static inline std::int32_t PowerUP_2X_Count = 0;
  static inline std::int32_t PowerUP_Lighting_Count = 0;
  // [0] 2X, [1] Lighting, [2] cancel.
  static inline std::vector<tx::ObjectRef> PowerUP_Buttons;
  static inline std::vector<tx::ObjectRef> PowerUP_AD_Buttons;
  static inline std::vector<tx::Ref<tx::Text>> PowerUP_CountDisplays;
  static inline std::vector<tx::TemplateRef> PUP_Balls;
  static inline std::int32_t Spins_Remaining = 0;
  static inline std::vector<tx::Ref<tx::Text>> Coins_Displays;

  static inline tx::ObjectRef Level_Ctrl;
  static inline tx::ObjectRef Level_Panel;
  static inline tx::Ref<tx::Text> Score_display;
  static inline tx::Ref<tx::Text> HighScore_Display;
  static inline tx::Ref<tx::Text> Level_Present;
  static inline tx::Ref<tx::Text> Level_Next;
  static inline tx::Ref<tx::Slider> Level_slider;
  static inline tx::Ref<tx::Text> level_Display_Text;

  // [0] merge burst, [1] wheel reward, [2] level-up.
  static inline std::vector<tx::Ref<tx::ParticleEffect>> particles;
  static inline tx::ObjectRef audio_merge_obj;
  static inline tx::ObjectRef audio_colosion_obj;
  static inline tx::ObjectRef Hand_Ctrl;
  static inline tx::ObjectRef Level_Reward_Panel;

  static inline bool hapticTRG = true;
  static inline bool audioTRG = true;
  static inline std::int32_t reward_count = 0;

  // The template array of a ball skin 0..11; null for any other skin.
  static std::vector<tx::TemplateRef>* ball_Type(int skin);
  // The object group of a level skin 0..6; null for any other skin.
  static std::vector<tx::ObjectRef>* port_Type(int skin);

  // Start-up: finds the scene objects by tag and loads the templates. A
  // missing tag or template stops the scene with one message naming them all.
  void awake() override;

  static void Register();
};
