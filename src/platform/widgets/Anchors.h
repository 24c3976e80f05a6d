#pragma once

#include <QRect>

class QWidget;

// Which edges of its parent a control keeps its distance to when the parent is resized, as
// the old controls' Anchors did: left and top alone keep place and size; left and right
// stretch it with the parent's width, top and bottom with its height.
struct Anchors {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;
};

// Places control at rect inside its parent (which it must have) and keeps it anchored from
// now on. The parent's size at this call is the size the distances are measured at.
void place(QWidget* control, const QRect& rect, Anchors anchors = {});
