#include "reports/fragment_cut.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

namespace vantero {

namespace {

bool cuttable(const PageItem& item) {
    return item.kind == PageItem::Kind::Text && item.lines.size() > 1 && item.lineTops.size() == item.lines.size() &&
           item.lineStarts.size() == item.lines.size();
}

bool straddles(const PageItem& item, double y) { return item.rect.y < y && item.rect.y + item.rect.h > y; }

// The last line of the run whose top lies at or above y (page coordinates
// of the fragment); 0 when even the first line starts below it.
std::size_t lastLineFrom(const PageItem& item, double y) {
    std::size_t k = 0;
    for (std::size_t i = 1; i < item.lineTops.size(); ++i)
        if (item.rect.y + item.lineTops[i] <= y) k = i;
    return k;
}

// Lines [from, to) of a run, placed at top.
PageItem runPart(const PageItem& item, std::size_t from, std::size_t to, double top) {
    PageItem part = item;
    const std::size_t begin = item.lineStarts[from];
    const std::size_t end = to < item.lineStarts.size() ? item.lineStarts[to] : item.text.size();
    part.text = item.text.substr(begin, end - begin);
    // The break that ended the last line is not part of this run.
    if (to < item.lineStarts.size() && !part.text.empty() && part.text.back() == '\n') part.text.pop_back();
    part.lines.assign(item.lines.begin() + from, item.lines.begin() + to);
    part.lineTops.clear();
    part.lineStarts.clear();
    for (std::size_t i = from; i < to; ++i) {
        part.lineTops.push_back(item.lineTops[i] - item.lineTops[from]);
        part.lineStarts.push_back(item.lineStarts[i] - begin);
    }
    const double bottom = to < item.lineTops.size() ? item.lineTops[to] : item.rect.h;
    part.rect.y = top;
    part.rect.h = bottom - item.lineTops[from];
    return part;
}

}  // namespace

std::optional<FragmentCut> cutFragment(const Fragment& fragment, double room, double restInset) {
    // A cut run breaks before its first line that does not fit; pictures and
    // runs that cannot be cut move the cut above them.
    double cut = std::min(room, fragment.h);
    for (const PageItem& item : fragment.items)
        if (cuttable(item) && straddles(item, cut)) cut = std::min(cut, item.rect.y + item.lineTops[lastLineFrom(item, room)]);
    for (bool moved = true; moved && cut > 0;) {
        moved = false;
        for (const PageItem& item : fragment.items) {
            const bool whole = item.kind == PageItem::Kind::Image || item.kind == PageItem::Kind::Strokes ||
                               (item.kind == PageItem::Kind::Text && !cuttable(item));
            if (whole && straddles(item, cut)) {
                cut = item.rect.y;
                moved = true;
            }
        }
    }
    if (cut <= 0) return std::nullopt;

    // Runs beside the one that set the cut may break a little higher; the
    // rest moves down by that much so their next line is not lost.
    double drop = 0;
    for (const PageItem& item : fragment.items)
        if (cuttable(item) && straddles(item, cut))
            drop = std::max(drop, cut - item.rect.y - item.lineTops[lastLineFrom(item, cut)]);
    drop += restInset;
    FragmentCut out;
    out.head.w = out.rest.w = fragment.w;
    out.head.h = cut;
    out.rest.h = fragment.h - cut + drop;
    bool headHasContent = false;
    for (const PageItem& item : fragment.items) {
        const double bottom = item.rect.y + item.rect.h;
        if (item.kind == PageItem::Kind::Anchor) {
            PageItem a = item;
            if (item.rect.y < cut) {
                out.head.items.push_back(a);
            } else {
                a.rect.y += drop - cut;
                out.rest.items.push_back(a);
            }
            continue;
        }
        if (bottom <= cut) {
            out.head.items.push_back(item);
            if (item.kind == PageItem::Kind::Text || item.kind == PageItem::Kind::Image) headHasContent = true;
            continue;
        }
        if (item.rect.y >= cut) {
            PageItem r = item;
            r.rect.y += drop - cut;
            out.rest.items.push_back(r);
            continue;
        }
        if (cuttable(item)) {
            const std::size_t k = lastLineFrom(item, cut);
            if (k > 0) {
                out.head.items.push_back(runPart(item, 0, k, item.rect.y));
                headHasContent = true;
            }
            out.rest.items.push_back(runPart(item, k, item.lines.size(), item.rect.y + item.lineTops[k] - cut + drop));
            continue;
        }
        // Fills and links continue on both sides of the cut.
        PageItem h = item, r = item;
        h.rect.h = cut - item.rect.y;
        r.rect.y = 0;
        r.rect.h = bottom - cut + drop;
        out.head.items.push_back(h);
        out.rest.items.push_back(r);
    }
    if (!headHasContent) return std::nullopt;
    return out;
}

}  // namespace vantero
