/*
 * Fits column widths to the texts shown and the window to its screen. Both functions compute a
 * wanted size and clamp it between limits, so calling them again with nothing changed has no
 * further effect.
 */
#include "app/window/parts/WindowFit.h"

#include <QScreen>
#include <algorithm>

void fitColumns(TStringGridView& head, TStringGridView& table) {
    const int columns = std::min(head.grid().ColCount(), table.grid().ColCount());
    for (int col = 0; col < columns; ++col) {
        const int needed = std::max(head.widthToFit(col), table.widthToFit(col));
        const int now = table.grid().ColWidths(col);
        // Columns widen but do not shrink: with 120 now, a need of 80 leaves 120 and a need of 500
        // gives 360. A column already at 400 stays there, since both limits are then 400.
        table.grid().setColWidths(col, std::clamp(needed, now, std::max(now, kWidestFitted)));
    }
}

void fitToScreen(QWidget& window, QSize designedMinimum) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        window.setMinimumSize(designedMinimum);
        return;
    }
    // A title bar and borders of a usual desktop, which the frame adds outside this size.
    constexpr int kFrameWidth = 8;
    constexpr int kFrameHeight = 40;
    const QSize room = screen->availableSize() - QSize(kFrameWidth, kFrameHeight);
    // The minimum goes down first, as resize cannot go below it.
    window.setMinimumSize(designedMinimum.boundedTo(room));
    if (window.width() > room.width() || window.height() > room.height()) {
        window.resize(window.size().boundedTo(room));
    }
    // And where it lies: the whole of it on the screen.
    const QRect area = screen->availableGeometry();
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow.
    const int x = std::clamp(window.x(), area.left(),
                             std::max(area.left(), area.right() - kFrameWidth - window.width()));
    const int y = std::clamp(window.y(), area.top(),
                             std::max(area.top(), area.bottom() - kFrameHeight - window.height()));
    if (x != window.x() || y != window.y()) window.move(x, y);
}
