#pragma once

// The product detail window: the full tax panel and the invoice data of one catalogue
// item, looked up by its barcode and catalogue letter, with its own invoice-type choice.

#include "TMemTable.h"
#include "Tasks.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QToolButton;
class TEscolhaNota;
class TFancyDialog;
class TFocusKeeper;
class TPainelNota;
class TPainelProduto;
class TPropaganda;
class TSlideStack;
class TToolbar;

// What a catalogue item hands to the window.
struct TProdutoItem
{
    QPixmap foto; // the photo as the list shows it (the no-photo picture, or null while pending)
    QString fotoUrl; // the photo's address at the image store; empty: the item has no photo to fetch
    QString produto; // description
    QString barras; // barcode
    QString ncm;
    QString cest;
    QString icms;
    QString grupo; // catalogue letter: "A", "H" or "P"
};

class TFrm_produtos : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_produtos(QWidget *parent = nullptr);
    ~TFrm_produtos() override;

    // Opens `item` in Frm_produtos, creating the window when there is none, and shows it.
    static TFrm_produtos *Abre_Item(const TProdutoItem &item);

    // Writes the item's values into the panel (the other rows are emptied).
    void Recebe_Item(const TProdutoItem &item);

    TFancyDialog *fancyDialog() const { return fancy; }
    TEscolhaNota *escolhaNota() const { return m_escolha.get(); }
    // The current invoice-type code of this window.
    QString invoiceCode() const;
    TSlideStack *tabControl() const { return TabControl; }
    TPainelProduto *painelProduto() const { return Lyt_central; }
    TPainelNota *painelNota() const { return m_painelNota; }
    TPropaganda *propaganda() const { return m_propaganda; }
    // The window has no search field: a scan typed here goes to the field it is given.
    TFocusKeeper *focusKeeper() const { return m_teclado; }

    void Img_notaClick();
    void Img_nota_voltarClick();
    void Sbt_pro_voltar1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void FormShow();
    void Listar_Produto(const QString &busca);
    void Termino_Listar_Produto(zn4::TaskResult<std::optional<TMemTable>> r);
    void limpaLinhas();
    QString barras() const;

    TFancyDialog *fancy = nullptr;
    TSlideStack *TabControl = nullptr;
    QWidget *Tab_produtos = nullptr;
    QWidget *Tab_produto = nullptr;
    TToolbar *m_toolbar0 = nullptr;
    TToolbar *m_toolbar1 = nullptr;
    QScrollArea *m_scroll0 = nullptr;
    QScrollArea *m_scroll1 = nullptr;
    TPainelProduto *Lyt_central = nullptr;
    TPainelNota *m_painelNota = nullptr;
    TPropaganda *m_propaganda = nullptr;
    TFocusKeeper *m_teclado = nullptr;
    std::unique_ptr<TEscolhaNota> m_escolha;
    bool m_temPendente = false; // another item arrived while a lookup ran
    zn4::CancelToken m_consulta; // the lookup that runs
    zn4::CancelToken m_foto; // the download of the item's photo at its own size
};

extern TFrm_produtos *Frm_produtos;
