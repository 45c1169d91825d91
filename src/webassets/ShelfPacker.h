#pragma once

#include <cstddef>
#include <vector>

#include "host/base/Result.h"

namespace mb {

// Where a packed picture goes: a page and its top left corner there.
struct PackedPlace {
    int page = 0;
    int x = 0, y = 0;
};

struct PackSize {
    int width = 0, height = 0;
};

// Packs pictures into square pages with a shelf packer: the pictures, tallest first, go left to
// right along a shelf as tall as the first of them, and a new shelf starts below when the next
// does not fit across, a new page when it does not fit below. The atlas holds a few hundred
// pictures of a few sizes, most of them square, for which shelves waste little; Debian packages
// no packing library for C++ (stb_rect_pack comes only inside other projects' sources), so these
// few lines are our own.
class ShelfPacker {
public:
    // `gap` pixels are left free around every picture, so that a picture's edge pixels can be
    // repeated into them and a filtered draw never blends in its neighbour.
    ShelfPacker(int pageSize, int gap) : pageSize_(pageSize), gap_(gap) {}

    // The place of every size, in the order given; the same sizes always get the same places.
    // An error names the first picture (by its index) that no page can hold.
    Result<std::vector<PackedPlace>> pack(const std::vector<PackSize>& sizes) const;
    // How many pages the places use.
    static int pagesOf(const std::vector<PackedPlace>& places);

    int pageSize() const { return pageSize_; }

private:
    int pageSize_;
    int gap_;
};

}  // namespace mb
