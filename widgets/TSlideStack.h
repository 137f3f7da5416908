#pragma once

#include <QPointer>
#include <QWidget>

class TFloatAnimation;

// Stacked pages without tab headers. Changing the page slides the new page in
// horizontally (from the right when going to a higher index, from the left
// otherwise) while the old one slides out; currentIndex() and currentChanged()
// change at once, when the slide starts.
class TSlideStack : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal slideProgress READ slideProgress WRITE setSlideProgress)
public:
    explicit TSlideStack(QWidget *parent = nullptr);

    int addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const;
    int indexOf(const QWidget *page) const;

    void setCurrentIndex(int index, bool animated = true);
    int currentIndex() const { return m_current; }
    QWidget *currentPage() const { return page(m_current); }
    bool isAnimating() const;

    qreal slideProgress() const { return m_progress; }
    void setSlideProgress(qreal p);

signals:
    void currentChanged(int index);
    void animationFinished();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placePages();
    void endSlide();

    QList<QPointer<QWidget>> m_pages;
    int m_current = -1;
    int m_previous = -1;
    int m_direction = 1;
    qreal m_progress = 1.0;
    TFloatAnimation *m_anim = nullptr;
};
