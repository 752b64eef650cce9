// The pop of a panel: it grows from nothing to full size when opened and
// shrinks back when closed, on curves the panel chooses. Showing and hiding
// the panel stays with the callers.
#pragma once

#include "platform/easing.h"
#include "platform/scene.h"

class ScaleTween : public tx::Component {
 public:
  static constexpr float Duration = 0.25f;
  static constexpr float Open_Delay = 0.1f;

  tx::Ease inType = tx::Ease::linear;
  tx::Ease outType = tx::Ease::linear;

  void fields(tx::Fields& f) override;
  // A panel pops open the first time it is shown, even if no caller asks.
  void start() override;

  void OnOpen();
  void OnClose();

  static void Register();
};
