#pragma once
// The consultation window: barcode lookup with its tax panel, the invoice data for a
// chosen invoice type, the three catalogues and the "Mais" page, in six pages switched by
// a bottom navigation bar; an advertisement overlay covers it when an answer carries one.

#include "TMemTable.h"
#include "Tasks.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TCatalogPage;
class TEscolhaNota;
class TFancyDialog;
class TFocusKeeper;
class TFoto;
class T99Permissions;
class TPainelNota;
class TPainelProduto;
class TPropaganda;
class TRectangle;
class TSlideStack;
class TToolbar;

class TFrm_tributacao : public QWidget
{
    Q_OBJECT

public:
    explicit TFrm_tributacao(QWidget *parent = nullptr);
    ~TFrm_tributacao() override;

    // ---- What the catalogue pages use ----
    TFancyDialog *fancyDialog() const { return fancy; }
    // The product-photo option: on while `Img_tab5_pro_sim` is shown.
    bool photosEnabled() const;
    // The current invoice-type code (the "hint" of `Lbl_tit_nota`).
    QString invoiceCode() const;
    // Opens the maker's web site (the promotional pictures' click).
    void openMakerSite();

    // ---- Parts of the window (tests and helpers reach them by object name too) ----
    TSlideStack *tabControl() const { return TabControl; }
    TEscolhaNota *escolhaNota() const { return m_escolha.get(); }
    TPropaganda *propaganda() const { return m_propaganda; }
    TPainelProduto *painelProduto() const { return Lyt_central; }
    TPainelNota *painelNota() const { return m_painelNota; }
    // True while a barcode lookup runs (the tag text of `Sbt_pro_buscar` is "S").
    bool consultando() const;
    // Keeps the keyboard on the search field of the page on display.
    TFocusKeeper *focusKeeper() const { return m_teclado; }
    // The barcode field of the product page, where a scan typed anywhere else goes, and
    // what brings it up: this window to the front, on its product page.
    QLineEdit *scanField() const { return Edt_pro_buscar; }
    void bringUpScanField();
    // Looks `codigo` up on the product page, as "Buscar" does (a barcode typed elsewhere).
    void lookUpBarcode(const QString &codigo);

    // ---- Handlers ----
    void Sbt_pro_buscarClick();
    void Lyt_menu_padariaClick(TRectangle *entrada);
    void Img_notaClick();
    void Img_nota_voltarClick();
    void Img_tipo_notaClick();
    void Img_copia1Click();
    void Img_tab5_pro_simClick(QObject *Sender);
    void Img_tab5_siteClick();
    void Img_tab5_instaClick();
    void Img_tab5_estadoClick();
    void Img_tab5_duvidaClick();
    void Img_tab5_produtoClick();
    void Img_tab5_loteClick(); // opens the batch lookup window
    void Img_tab5_reformaClick(); // what changes with the tax reform, and the tables' versions
    void Img_pro_cameraClick() { }

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    void closeEvent(QCloseEvent *event) override; // FormClose
    void keyReleaseEvent(QKeyEvent *event) override; // FormKeyUp: nothing

private:
    void FormShow();
    void Mostra_Config_Foto();
    void Listar_Produto(const QString &busca);
    void Termino_Listar_Produto(const zn4::TaskResult<std::optional<TMemTable>> &r);
    void Download_Foto_Produto_Listview(const QString &tipo, const QString &barras, TFoto *img);
    void mostraFalha(const QString &mensagem);

    QWidget *buildPaginaProduto();
    QWidget *buildBarraBusca(QWidget *pagina);
    QWidget *buildResultadoProduto();
    QWidget *buildPaginaCatalogo(int indice);
    QWidget *buildPaginaMais();
    void buildLinhasMais(QWidget *conteudo, QVBoxLayout *col);
    QWidget *buildLinhaFoto(QWidget *conteudo);
    QWidget *buildPaginaNota();
    QWidget *buildMenu();
    QWidget *buildLinhaMais(QWidget *parent, const QString &titulo, const QString &valor,
        const QString &nomeValor, const QString &nomeIcone, const QString &icone, TFoto **iconeCriado);

    TSlideStack *TabControl = nullptr;
    QLineEdit *Edt_pro_buscar = nullptr;
    QPushButton *Sbt_pro_buscar = nullptr;
    TFoto *Img_pro_camera = nullptr;
    QScrollArea *m_resultado = nullptr;
    TFoto *Img_SemProduto = nullptr;
    QWidget *Lyt_inicialPro_ajuda = nullptr;
    QWidget *Lyt_inicialPro_zn4 = nullptr;
    TPainelProduto *Lyt_central = nullptr;
    TPainelNota *m_painelNota = nullptr;
    TFoto *Img_fixa_semfoto = nullptr;
    TFoto *Img_tab5_pro_sim = nullptr;
    TFoto *Img_tab5_pro_nao = nullptr;
    QLabel *Lbl_tab5_foto1 = nullptr;
    QList<TRectangle *> m_entradasMenu;
    TPropaganda *m_propaganda = nullptr;
    zn4::CancelToken m_fotoProduto; // the product photo on its way

    // Created after the controls, so they lie above them; released before the controls go.
    TFancyDialog *fancy = nullptr;
    std::unique_ptr<TEscolhaNota> m_escolha;
    T99Permissions *permissao = nullptr;
    TFocusKeeper *m_teclado = nullptr;
};

extern TFrm_tributacao *Frm_tributacao;
