// Arrange by settings: the arrangement the arrange dialog chose, built from
// the resize, cascade, tile, stacking and minimize commands.
#include "app/Unit4_Placing.h"

namespace {

// The values of ArrangeMethod and SizeMode.
constexpr int kArrangeCascade = 0;
constexpr int kArrangeTile = 1;
constexpr int kArrangeMinimize = 2;
constexpr int kSizeChange = 0;
constexpr int kSizeKeep = 1;
constexpr int kSizeSpecify = 2;

}  // namespace

void TForm1::ArrangeBySettings() {
    // Nothing at all without a shown target, not even minimize all.
    if (CollectWindows(true) == 0) return;

    switch (ArrangeMethod) {
        case kArrangeCascade:
            switch (SizeMode) {
                case kSizeChange: ResizeAllWindows(layout::kCascadeWidth, layout::kCascadeHeight); break;
                case kSizeKeep: break;
                case kSizeSpecify: ResizeAllWindows(SizeWidth, SizeHeight); break;
                default: return;  // an unknown size mode arranges nothing
            }
            CascadeWindows();
            break;

        case kArrangeTile: {
            int cellWidth = 0, cellHeight = 0, columns = 0, rows = 0;
            // The windows may have closed since the guard above; then there is
            // no plan to size or place by, as with the tile menu command.
            if (PlanTile(cellWidth, cellHeight, columns, rows) == 0) return;
            switch (SizeMode) {
                case kSizeChange: ResizeAllWindows(cellWidth, cellHeight); break;
                case kSizeSpecify: ResizeAllWindows(SizeWidth, SizeHeight); break;
                default: break;  // keep, or unknown: sizes stay
            }
            switch (TileLayout) {
                case layout::kTileGrid: TileWindows(columns, rows); break;
                case layout::kTileVertical: StackVertically(); break;
                case layout::kTileHorizontal: StackHorizontally(); break;
                default: break;  // an unknown layout places nothing
            }
            break;
        }

        case kArrangeMinimize: MinimizeAllWindows(); break;

        default: break;
    }
}
