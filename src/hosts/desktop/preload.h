// The art of a scene made while it loads: items for the runtime's scene load
// that make, ahead of the first frame that draws them, the textures of every
// sprite and interface piece the new scene can show.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hosts/desktop/viewport.h"
#include "runtime/engine.h"

namespace tx::desktop {

class SpriteCache;

// One item per template of the project (the balls of every skin and value,
// the power-ups, the scenery), one per object of the scene that draws
// something, then one per level skin: a sprite of a level skin is made for
// all of them, since the game may switch to any. Items cost by the pixels they
// paint, so a large panel or a skin's glass gets a frame of its own. `shown`
// is where the canvas lands now; the cache and the viewport must outlive the load.
std::vector<rt::LoadItem> art_load_items(const rt::LoadPlan& plan, SpriteCache& sprites, const Viewport& shown);

// A level skin's sprite as drawn: the part after "levels/<k>" ("/glass") and its size.
using LevelSprites = std::set<std::pair<std::string, std::pair<float, float>>>;

// The textures of one object's sprite renderers and interface controls, and
// with `subtree` those of everything below it. Sprites of level skins are
// left to `levels` when given, else made for every level skin.
void make_textures_of(rt::World& w, Handle object, bool subtree, SpriteCache& sprites, const Viewport& shown,
                      LevelSprites* levels = nullptr);

}  // namespace tx::desktop
