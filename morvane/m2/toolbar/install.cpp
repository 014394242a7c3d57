/*
 * Registers the button pictures immediately, then returns a maker that builds a bar on each call,
 * or null without a configuration.
 */
#include "morvane/m2/toolbar/install.h"

#include "morvane/m2/toolbar/glyphs.h"
#include "morvane/m2/toolbar/toolbar.h"

namespace morvane::m2_toolbar {

M2ToolbarMaker TM2ToolbarMaker() {
  RegisterGlyphs(nullptr);
  return [](TConfig* config, TWindow* frame) -> TWindow* {
    if (config == nullptr) return nullptr;
    return new TM2Toolbar(config, frame, Horizontal, new TGadgetWindowFont(10), nullptr);
  };
}

}  // namespace morvane::m2_toolbar
