#pragma once
// The sheet that shows a long answer over a window: over the dimmed window, a white panel
// with a title and titled texts (scrolled when they are longer than the panel) slides up
// from the bottom edge, with a "Fechar" box under it, as the bottom menus do. The IBS/CBS
// classification of a product and the "Mais" page's explanation of the reform open it.
//
// One sheet per window (daJanela). While it is up it keeps the keyboard (Tab stays on
// "Fechar"; the arrows and page keys scroll the text; Escape, Enter or a click on the veil
// close it), except for a scan: the window's TFocusKeeper closes the sheet at a scan's first
// digit (Fecha_Na_Leitura) and sends the code to the search field as usual.

#include "TReformTexts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class TFloatAnimation;
class TFocusTrap;
class TLabel;
class TLayer;
class TRectangle;

class TFolhaReforma : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal base READ base WRITE setBase)

public:
    // The sheet of `janela`, made on first use (a child of the window, hidden).
    static TFolhaReforma *daJanela(QWidget *janela);
    // Closes the sheet of `janela` when it is open (none is made); true when it was.
    static bool fechaNaJanela(QWidget *janela);

    void abre(const QString &titulo, const QList<TReformDetailLine> &linhas);
    void fecha();
    bool aberta() const { return m_aberta; }
    bool isAnimating() const;

    // Distance from the panel's bottom edge to the window's bottom edge (animated).
    qreal base() const { return m_base; }
    void setBase(qreal base);

signals:
    void animationFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TFolhaReforma(QWidget *janela);
    void preenche(const QString &titulo, const QList<TReformDetailLine> &linhas);
    void posiciona();
    int alturaFolha() const;
    int baseEscondida() const;
    bool teclaDaFolha(QKeyEvent *tecla);

    QPointer<QWidget> m_janela;
    QPointer<TRectangle> m_veu;
    QPointer<TLayer> m_camada;
    QPointer<TRectangle> m_folha;
    QPointer<QLabel> m_titulo;
    QPointer<QScrollArea> m_rolagem;
    QPointer<TRectangle> m_caixaFechar;
    QPointer<TLabel> m_fechar;
    QPointer<TFloatAnimation> m_aniVeu;
    QPointer<TFloatAnimation> m_aniFolha;
    QPointer<TFocusTrap> m_trap;
    qreal m_base = 0;
    bool m_aberta = false;
};
