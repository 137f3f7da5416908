#pragma once
// The advertisement overlay of the product windows (`Rct_propaganda`): covers the whole
// host window and takes every click while shown; a white card with the title
// "ZN4 Rezova - Anúncio", the close button `Img_propaganda_cancelar` (visible only after
// the display time) and the picture `Img_propaganda`, fetched in the background.
//
//     propaganda = new TPropaganda(this);                  // hidden, follows the host's size
//     (create it after the window's controls and before its message dialog and menus, so
//     it covers the controls while the dialog and menus stay above it)
//     propaganda->verifica_propaganda(nome, tempoSegundos);   // from the lookup completion
//
// verifica_propaganda does nothing for an empty name or a time of 0 or less. Shown again
// over an open overlay it hides the close button and starts a new wait; a wait still
// running from the earlier answer shows the close button when it ends. Only the picture
// of the advertisement on display is applied: a late picture of an earlier answer is
// dropped. A picture that cannot be fetched shows the no-photo picture. Timers and
// downloads are bound to the overlay, so a closed window never hears from them.

#include "CancelToken.h"

#include <QWidget>

class QLabel;
class TFoto;

class TPropaganda : public QWidget
{
    Q_OBJECT

public:
    explicit TPropaganda(QWidget *host);

    void verifica_propaganda(const QString &nome, int tempoSegundos);
    void Img_propaganda_cancelarClick();

    // Display time of the last advertisement, in milliseconds (tempo x 1000).
    int propaganda_tmp() const { return m_tmp; }
    // The picture name of the advertisement on display.
    QString nomeAtual() const { return m_nome; }

    QWidget *Rct_propaganda1 = nullptr;
    QLabel *Lbl_propaganda_titulo = nullptr;
    TFoto *Img_propaganda_cancelar = nullptr;
    TFoto *Img_propaganda = nullptr;

    // Length of one second of display time (1000 ms; tests make it short).
    static void setMsPorSegundo(int ms);
    static int msPorSegundo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void posiciona();

    QString m_nome;
    int m_tmp = 0;
    zn4::CancelToken m_download; // the picture on its way
};
