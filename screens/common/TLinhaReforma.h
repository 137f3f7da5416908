#pragma once
// The product panel's IBS/CBS row, "Reforma (IBS/CBS):": the classification's summary
// ("200003 · Cesta Básica — alíquota zero"), a mark when something is to be checked, and an
// arrow: the whole row is one control (`Sbt_reforma`; its value label is `Lbl_reforma`) that
// a click, Enter or Space opens into the window's sheet with the whole answer.
//
// The classification is derived here from the NCM the answer carries (the server sends
// none), from the tables compiled into the core; the panel's rows are filled together, so
// the consultation window and the detail window show it through the same fill.

#include "TLinhaPainel.h"
#include "TReformClassification.h"

#include <optional>

class TFoto;

class TLinhaReforma : public TLinhaPainel
{
    Q_OBJECT

public:
    explicit TLinhaReforma(QWidget *parent = nullptr);

    // Classifies `ncm` and shows its summary, with the mark when something is to be checked.
    void mostra(const QString &ncm);
    // Empty, as the other rows before an answer: no text, no mark, nothing to open.
    void limpa();
    // The mark "confira" is on.
    bool marcada() const;
    // Opens the window's sheet with the whole answer; nothing while the row is empty.
    void abreFolha();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void mostraTexto(const QString &texto, bool marca);

    std::optional<TReformClassification> m_classificacao;
    QString m_falha; // the tables could not be read: what the sheet says instead
    TFoto *m_marca = nullptr;
    TFoto *m_seta = nullptr;
    bool m_pressionada = false;
};
