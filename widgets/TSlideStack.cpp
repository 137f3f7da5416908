/*
 * Holds pages as guarded pointers, with one of them current. setCurrentIndex switches the index at
 * once, then either settles the pages immediately or plays an animation. That animation writes the
 * slideProgress property from 0 to 1, and each step places the incoming and outgoing pages side by
 * side. When the animation finishes, or is cut short, endSlide fits the current page to the stack
 * and hides the others. Resizing re-places the pages mid-slide or refits them at rest.
 */
#include "TSlideStack.h"

#include "TFloatAnimation.h"
#include "Theme.h"

TSlideStack::TSlideStack(QWidget *parent)
    : QWidget(parent)
{
    // The animation drives the "slideProgress" property, so each step goes through
    // setSlideProgress.
    m_anim = new TFloatAnimation(this, "slideProgress", this);
    connect(m_anim, &QAbstractAnimation::finished, this, [this] {
        endSlide();
        emit animationFinished();
    });
}

int TSlideStack::addPage(QWidget *page)
{
    if (!page)
        return -1;
    // A page that is already held is not added twice; its index is returned.
    const int existing = indexOf(page);
    if (existing >= 0)
        return existing;
    page->setParent(this);
    m_pages.append(page);
    const int index = int(m_pages.size()) - 1;
    // The first page added becomes current and visible; later pages stay hidden until chosen.
    if (m_current < 0) {
        m_current = index;
        page->setGeometry(rect());
        page->show();
        emit currentChanged(index);
    } else {
        page->hide();
    }
    return index;
}

QWidget *TSlideStack::page(int index) const
{
    // The list holds QPointers, so a page deleted elsewhere reads as null here.
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

int TSlideStack::indexOf(const QWidget *page) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages.at(i) == page)
            return i;
    return -1;
}

bool TSlideStack::isAnimating() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void TSlideStack::setCurrentIndex(int index, bool animated)
{
    if (!page(index) || index == m_current)
        return;
    if (isAnimating()) {
        // stop() does not emit finished, so the interrupted slide is settled here before the new
        // one starts.
        m_anim->stop();
        endSlide();
    }
    m_previous = m_current;
    m_direction = index > m_current ? 1 : -1;
    m_current = index;
    QWidget *incoming = page(index);
    incoming->setGeometry(rect());
    incoming->show();
    incoming->raise();
    emit currentChanged(index);
    // When the slide is not animated, or the previous page is gone, the stack jumps straight to
    // the end state.
    if (!animated || !page(m_previous)) {
        m_progress = 1.0;
        endSlide();
        return;
    }
    m_progress = 0.0;
    placePages();
    m_anim->setup(0.0, 1.0, Theme::DurSlide, 0, QEasingCurve(Theme::EaseSlide));
    m_anim->play();
}

void TSlideStack::setSlideProgress(qreal p)
{
    m_progress = p;
    placePages();
}

void TSlideStack::placePages()
{
    const int w = width();
    if (QWidget *in = page(m_current)) {
        // With a width of 400, direction 1 and progress 0.25, the incoming page sits at x = 300
        // and the outgoing one at x = -100. With direction -1 the incoming page starts at -400.
        const int x = qRound(m_direction * w * (1.0 - m_progress));
        in->setGeometry(x, 0, w, height());
    }
    // At progress 1 the outgoing page is left where it is; endSlide hides it.
    if (m_progress < 1.0) {
        if (QWidget *out = page(m_previous)) {
            const int x = qRound(-m_direction * w * m_progress);
            out->setGeometry(x, 0, w, height());
        }
    }
}

void TSlideStack::endSlide()
{
    m_progress = 1.0;
    for (int i = 0; i < m_pages.size(); ++i) {
        QWidget *p = m_pages.at(i);
        // Pages deleted elsewhere are skipped.
        if (!p)
            continue;
        if (i == m_current) {
            p->setGeometry(rect());
            p->show();
        } else {
            p->hide();
        }
    }
    m_previous = -1;
}

void TSlideStack::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Mid-slide, the pages are placed again for the new width; at rest, endSlide fits the current
    // page to the new size.
    placePages();
    if (!isAnimating())
        endSlide();
}
