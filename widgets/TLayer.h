#pragma once

#include "TShape.h"

// A transparent layer over its whole parent that carries other controls and
// takes no clicks itself: a click on an empty part of the layer reaches what
// lies below it (another overlay or the screen's controls), while its visible
// children still take theirs. The layer keeps a mask of its visible children
// in step as they move, resize, show and hide.
class TLayer : public TShape
{
    Q_OBJECT
public:
    explicit TLayer(QWidget *parent = nullptr);

    // The region of the layer that takes clicks now (empty: none).
    QRegion clickableRegion() const { return m_region; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *child);
    void updateMask();

    QRegion m_region;
    bool m_updating = false;
};
