// The match's notice banner: a strip with one line of text. Hiding and showing it again
// replays it (a Notice that holds a little longer).
#pragma once

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

// Builds the banner (hidden) under `parent` and returns its object.
Node& BuildNoticeBanner(Node& parent, Vec2 pos);

}  // namespace hd
