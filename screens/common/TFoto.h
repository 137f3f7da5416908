#pragma once
// A picture control of the product windows: shows a bitmap (a downloaded photo) or one of
// our SVG pictures, fitted into its area, and reports clicks. The product photo, the
// no-photo picture, the advertisement picture and the clickable icons are all TFoto.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class QPainter;
class QSvgRenderer;

class TFoto : public QWidget
{
    Q_OBJECT

public:
    enum class Ajuste { Proporcional, Esticado };

    explicit TFoto(QWidget *parent = nullptr);
    ~TFoto() override;

    // Shows the SVG (or any picture file) at `recurso`, e.g. ":/assets/common/sem_foto.svg".
    void setRecurso(const QString &recurso);
    QString recurso() const { return m_recurso; }

    // Shows a bitmap. A null pixmap shows nothing.
    void setPixmap(const QPixmap &pixmap);
    // Copies what `outra` shows (bitmap or picture resource).
    void copiaDe(const TFoto &outra);

    // The bitmap on display (null when an SVG is shown).
    QPixmap pixmap() const { return m_pixmap; }
    bool mostraBitmap() const { return !m_pixmap.isNull(); }

    void setAjuste(Ajuste ajuste);
    void setClicavel(bool clicavel);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pinta(QPainter &p);

    QString m_recurso;
    QPixmap m_pixmap;
    std::shared_ptr<QSvgRenderer> m_svg; // shared by every picture showing the same resource
    QPixmap m_pintado; // the picture as last painted at this size, reused until something changes
    Ajuste m_ajuste = Ajuste::Proporcional;
    bool m_clicavel = false;
    bool m_pressionado = false;
};
