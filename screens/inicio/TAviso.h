#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractAnimation;
class TClickLabel;

// One of the start screen's slide-in notice panels: a circular picture with an arrow that
// drops into place, a title, a text and a bottom band, with a close picture at the top right.
// It lies over the whole window; hidden it waits below the window's bottom edge.
class TAviso : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int topMargin READ topMargin WRITE setTopMargin)
public:
    struct Config
    {
        QString nome; // objectName of the panel
        QString seta; // objectName of the arrow picture
        QString setaSvg; // the arrow's picture
        QString titulo;
        QString texto;
        QString faixa; // objectName of the bottom band
        QString faixaTexto; // text on the band
        QColor faixaCor;
        int faixaAltura = 70;
        QString fechar; // objectName of the close picture
        int setaDestino = 60;
        bool faixaEscurece = false; // the band dims to half while pressed
        bool faixaFecha = false; // a tap on the band closes the panel
        bool fecharVoltaParaBaixo = true; // closing puts the panel back below the window
    };

    // The start screen's three panels: the update notice (its band opens the download
    // page), the password notice and the unknown e-mail notice (its band is the start
    // screen's to handle).
    static TAviso *Atualizacao(QWidget *host);
    static TAviso *Senha(QWidget *host);
    static TAviso *Email(QWidget *host);

    TAviso(const Config &config, QWidget *host);
    ~TAviso() override;

    // The panel's top edge relative to the host window.
    int topMargin() const { return y(); }
    void setTopMargin(int m) { move(0, m); }
    // Where a hidden panel waits: the host's height plus 50.
    int margemEscondida() const;

    // Shows the panel with its display sequence (slide up, then its parts fade in one after
    // the other while the arrow drops into place).
    void Mostrar();
    // Hides the panel; `voltarParaBaixo` also puts it back below the window.
    void Esconder(bool voltarParaBaixo);
    bool animando() const;

    TClickLabel *seta() const { return m_seta; }
    TClickLabel *titulo() const { return m_titulo; }
    TClickLabel *texto() const { return m_texto; }
    TClickLabel *faixa() const { return m_faixa; }
    TClickLabel *fechar() const { return m_fechar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Config m_config;
    QWidget *m_circulo = nullptr;
    TClickLabel *m_seta = nullptr;
    TClickLabel *m_titulo = nullptr;
    TClickLabel *m_texto = nullptr;
    TClickLabel *m_faixa = nullptr;
    TClickLabel *m_fechar = nullptr;
    QPointer<QAbstractAnimation> m_animacao;
};
