// The flattened, depth-sorted list of what to draw this frame, built from the scene
// tree. Front-ends paint it; building it allocates nothing once the buffers are warm.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class Widget;

struct DrawItem {
    const Widget* widget;
    Transform2D world;  // canvas space, origin at the centre, y up
    float alpha;        // widget alpha times the alpha of enclosing panels
    bool clipped;
    Rect clip;          // canvas space, valid when clipped
    int order;          // tree order, breaks depth ties
};

class RenderList {
public:
    // Rebuilds from the given roots (visits active objects only).
    void Build(const std::vector<Node*>& roots);
    const std::vector<DrawItem>& items() const { return items_; }
    // A digest of everything the list draws: each widget (by uid), in order, with its
    // transform, alpha, clip and what it shows (sprite name, size, colour, fill; label
    // text revision, font, size, colour, outline, alignment, fitting). Equal digests: the
    // same picture, so a front-end need not draw it again.
    std::uint64_t Fingerprint() const;

private:
    void Visit(Node& n, const Transform2D& parent, float alpha, bool clipped, const Rect& clip);
    std::vector<DrawItem> items_;
    int order_ = 0;
};

}  // namespace hd
