#include "platform/widgets/Anchors.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

// Kept as a child of the parent; it moves the anchored children when the parent resizes.
class AnchorKeeper : public QObject {
  public:
    // Distances are measured at the size the parent has now, when its first control is
    // placed: the controls of one form are all laid out at its design size.
    explicit AnchorKeeper(QWidget* parent) : QObject(parent), designSize_(parent->size()) {
        parent->installEventFilter(this);
    }

    void add(QWidget* control, const QRect& rect, Anchors anchors) {
        entries_.push_back({control, rect, anchors});
        apply(entries_.back(), static_cast<QWidget*>(parent())->size());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            const QSize size = static_cast<QWidget*>(parent())->size();
            for (const Entry& entry : entries_) apply(entry, size);
        }
        return false;
    }

  private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        Anchors anchors;
    };

    static int span(bool nearEdge, bool farEdge, int designPos, int designLength, int designParent,
                    int parentLength, int& pos) {
        const int farGap = designParent - (designPos + designLength);
        pos = designPos;
        if (nearEdge && farEdge) return std::max(0, parentLength - designPos - farGap);
        if (farEdge) pos = parentLength - farGap - designLength;
        return designLength;
    }

    void apply(const Entry& entry, QSize size) const {
        if (!entry.control) return;
        int x = 0;
        int y = 0;
        const QRect& d = entry.design;
        const int width = span(entry.anchors.left, entry.anchors.right, d.x(), d.width(),
                               designSize_.width(), size.width(), x);
        const int height = span(entry.anchors.top, entry.anchors.bottom, d.y(), d.height(),
                                designSize_.height(), size.height(), y);
        entry.control->setGeometry(x, y, width, height);
    }

    QSize designSize_;
    std::vector<Entry> entries_;
};

}  // namespace

void place(QWidget* control, const QRect& rect, Anchors anchors) {
    QWidget* parent = control->parentWidget();
    // Not findChild: without a meta-object of its own the keeper would match any child.
    AnchorKeeper* keeper = nullptr;
    for (QObject* child : parent->children()) {
        if ((keeper = dynamic_cast<AnchorKeeper*>(child))) break;
    }
    if (!keeper) keeper = new AnchorKeeper(parent);
    keeper->add(control, rect, anchors);
}
