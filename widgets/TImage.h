#pragma once

#include "TShape.h"

#include <QPixmap>

class QSvgRenderer;

// A picture fitted into the widget (aspect kept, centred), painted with the
// shape's opacity. SVG sources are rendered at the current size, so they stay
// crisp at any scale; the render is kept until the size, the screen's pixel
// ratio or the source changes (windows repaint under overlays and menus often).
class TImage : public TShape
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    // A file or resource path; ".svg" is rendered as vectors. Returns false
    // when nothing could be loaded (the image is then empty).
    bool setSource(const QString &path);
    bool loadSvg(const QByteArray &svg);
    void setPixmap(const QPixmap &pm);
    QPixmap pixmap() const { return m_pixmap; }
    bool isEmpty() const;
    void clear();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_pixmap;
    QSvgRenderer *m_svg = nullptr;
    QPixmap m_renderizado; // the SVG as last rendered
};
