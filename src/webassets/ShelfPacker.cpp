/*
 * Sorts indices instead of the sizes themselves, then places each picture with a cursor made of
 * page, shelf top and x. Results are written back under the original index, so callers can match
 * places to their input.
 */
#include "webassets/ShelfPacker.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace mb {

Result<std::vector<PackedPlace>> ShelfPacker::pack(const std::vector<PackSize>& sizes) const {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Tallest first, then widest; ties keep the order given, so the packing is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (sizes[a].height != sizes[b].height) return sizes[a].height > sizes[b].height;
        return sizes[a].width > sizes[b].width;
    });
    std::vector<PackedPlace> places(sizes.size());
    int page = 0, shelfTop = gap_, shelfHeight = 0, x = gap_;
    for (std::size_t i : order) {
        const PackSize s = sizes[i];
        if (s.width < 1 || s.height < 1 || s.width + 2 * gap_ > pageSize_ ||
            s.height + 2 * gap_ > pageSize_)
            return Error{"picture " + std::to_string(i) + " of " + std::to_string(s.width) + "x" +
                         std::to_string(s.height) + " pixels does not fit a page of " +
                         std::to_string(pageSize_) + "x" + std::to_string(pageSize_)};
        // With a page of 100 and a gap of 2, pictures of 40x30, 40x30 and 40x20 go to x 2, x 44
        // and then a new shelf at y 34, since 86 + 40 + 2 exceeds 100. This test precedes the page
        // test because a new shelf may itself not fit below; the size check above ensures that a
        // fresh page holds the picture.
        if (x + s.width + gap_ > pageSize_) {
            shelfTop += shelfHeight + gap_;
            x = gap_;
            shelfHeight = 0;
        }
        if (shelfTop + s.height + gap_ > pageSize_) {
            ++page;
            shelfTop = gap_;
            x = gap_;
            shelfHeight = 0;
        }
        places[i] = {page, x, shelfTop};
        x += s.width + gap_;
        shelfHeight = std::max(shelfHeight, s.height);
    }
    return places;
}

// Pages count from 0, hence the + 1; an empty list gives 0.
int ShelfPacker::pagesOf(const std::vector<PackedPlace>& places) {
    int pages = 0;
    for (const PackedPlace& p : places) pages = std::max(pages, p.page + 1);
    return pages;
}

}  // namespace mb
