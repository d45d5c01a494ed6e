/*
 * Tidies 1-pixel lines in two passes over the rectangle. Both read the image they change, so an
 * edit at one pixel counts in the tests at later ones. The first pass erases corners that the line
 * can lose and still hold together diagonally; the second works on that result and moves staircase
 * steps onto a diagonal. Each pass sets the draw type its writes depend on.
 */
#include "filter/line_correction.h"

#include "image/tile_image.h"

namespace nibora {
namespace {

// Neighbour offsets of a staircase pattern: the four set neighbours, the six outer
// positions that must be empty, the neighbour whose value the centre takes, and the two
// neighbours cleared.
struct Staircase {
    int set[4][2];
    int empty[6][2];
    int from[2];
    int cleared[2][2];
};

// In the first pattern up-left, up, right and down-right are set. Filling the centre and clearing
// up and right leaves (-1, -1), (0, 0), (1, 1). The empty positions are the outer neighbours of
// the two cleared pixels, so nothing beyond the pattern loses its link to them.
constexpr Staircase kStaircases[] = {
    {{{-1, -1}, {0, -1}, {1, 0}, {1, 1}}, {{2, -1}, {2, 0}, {2, 1}, {-1, -2}, {0, -2}, {1, -2}}, {1, 0}, {{1, 0}, {0, -1}}},
    {{{1, -1}, {1, 0}, {0, 1}, {-1, 1}}, {{2, -1}, {2, 0}, {2, 1}, {-1, 2}, {0, 2}, {1, 2}}, {1, 0}, {{1, 0}, {0, 1}}},
    {{{0, -1}, {1, -1}, {-1, 0}, {-1, 1}}, {{-2, -1}, {-2, 0}, {-2, 1}, {-1, -2}, {0, -2}, {1, -2}}, {-1, 0}, {{-1, 0}, {0, -1}}},
    {{{-1, -1}, {-1, 0}, {0, 1}, {1, 1}}, {{-2, -1}, {-2, 0}, {-2, 1}, {-1, 2}, {0, 2}, {1, 2}}, {-1, 0}, {{-1, 0}, {0, 1}}},
};

// True when no pixel of rows y-1..y+1 near x can be set: the tiles there are absent.
bool QuietAround(const TileImage& img, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; dx += 4)
            if (img.PixelAddress(x + dx, y + dy)) return false;
    return !img.PixelAddress(x, y - 2) && !img.PixelAddress(x, y) && !img.PixelAddress(x, y + 2);
}

void PassOne(FilterRun& run, TileImage& img) {
    run.dc->drawType = DrawType::Erase;
    const Box& r = run.rect;
    for (int y = r.y1; y <= r.y2; ++y) {
        for (int x = r.x1; x <= r.x2; ++x) {
            if (img.GetPixel(x, y) == 0) continue;
            auto set = [&](int dx, int dy) { return img.GetPixel(x + dx, y + dy) != 0 ? 1 : 0; };
            const int n1 = set(0, -1), n3 = set(-1, 0), n5 = set(1, 0), n7 = set(0, 1);
            // A corner has exactly one horizontal and one vertical neighbour; line ends, straight
            // runs and junctions drop out here.
            if (n3 + n5 != 1 || n1 + n7 != 1) continue;
            const int n0 = set(-1, -1), n2 = set(1, -1), n6 = set(-1, 1), n8 = set(1, 1);
            const int d = n0 + n2 + n6 + n8;
            bool erase = d == 0;
            if (d == 1) {
                // With up and right set, a lone diagonal up-left or down-right touches one of
                // them, so the centre can go. Up-right would complete a 2 x 2 block and down-left
                // hangs on the centre alone, so both keep it.
                erase = (n0 && n1 != n3) || (n2 && n1 != n5) || (n6 && n7 != n3) || (n8 && n7 != n5);
            }
            if (erase) FilterOutput(run, x, y, 255);
        }
        run.Step();
    }
}

void PassTwo(FilterRun& run, TileImage& img) {
    run.dc->drawType = DrawType::Overwrite;
    const Box& r = run.rect;
    for (int y = r.y1; y <= r.y2; ++y) {
        for (int x = r.x1; x <= r.x2; ++x) {
            // Whole empty stretches of tiles are passed over in one step.
            if ((x & 3) == 0 && x + 3 <= r.x2 && QuietAround(img, x + 1, y)) {
                // With the loop's ++x this is a step of three: from x = 8 the next is 11, as the
                // probes spanned columns 7 to 11.
                x += 2;
                continue;
            }
            if (img.GetPixel(x, y) != 0) continue;
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && img.GetPixel(x + dx, y + dy) != 0) ++count;
            // With exactly four set, a pattern whose set offsets match also has the other four
            // neighbours empty.
            if (count != 4) continue;
            for (const Staircase& s : kStaircases) {
                bool match = true;
                for (const auto& p : s.set) match = match && img.GetPixel(x + p[0], y + p[1]) != 0;
                for (const auto& p : s.empty) match = match && img.GetPixel(x + p[0], y + p[1]) == 0;
                if (!match) continue;
                // The from position is also one of the cleared ones, so its value has to be read
                // before the loop below.
                FilterOutput(run, x, y, img.GetPixel(x + s.from[0], y + s.from[1]));
                for (const auto& p : s.cleared) FilterOutput(run, x + p[0], y + p[1], 0);
                break;
            }
        }
        run.Step();
    }
}

}  // namespace

bool LineCorrectionFilter(const FilterValues&, FilterRun& run) {
    if (!run.target || !run.dc || run.rect.Empty()) return true;
    run.SetRange(2 * run.rect.Height());
    PassOne(run, *run.target);
    PassTwo(run, *run.target);
    return true;
}

}  // namespace nibora
