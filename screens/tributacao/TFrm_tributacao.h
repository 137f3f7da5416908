#pragma once
// The consultation window: barcode lookup with its tax panel, the invoice data for a
// chosen invoice type, the three catalogues and the "Mais" page, in six pages switched by
// a bottom navigation bar; an advertisement overlay covers it when an answer carries one.

#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;
class QScrollArea;
class TBarraNavegacao;
class TConsultaProduto;
class TEscolhaNota;
class TFancyDialog;
class TFocusKeeper;
class TFoto;
class T99Permissions;
class TPaginaMais;
class TPaginaNota;
class TPainelNota;
class TPainelProduto;
class TPropaganda;
class TRectangle;
class TResultadoProduto;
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
    // The product-photo option of the "Mais" page.
    bool photosEnabled() const;
    // The current invoice-type code (the "hint" of `Lbl_tit_nota`).
    QString invoiceCode() const;
    // Opens the maker's web site (the promotional pictures' click).
    void openMakerSite();

    // ---- Parts of the window (tests and helpers reach them by object name too) ----
    TSlideStack *tabControl() const { return TabControl; }
    TEscolhaNota *escolhaNota() const { return m_escolha.get(); }
    TPropaganda *propaganda() const { return m_propaganda; }
    TPainelProduto *painelProduto() const;
    TPainelNota *painelNota() const;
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
    void Img_tab5_pro_simClick(QObject *Sender); // the "Mais" page's photo option
    void Img_pro_cameraClick() { }

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    void closeEvent(QCloseEvent *event) override; // FormClose
    void keyReleaseEvent(QKeyEvent *event) override; // FormKeyUp: nothing

private:
    void FormShow();

    QWidget *buildPaginaProduto();
    QWidget *buildBarraBusca(QWidget *pagina);
    QWidget *buildPaginaCatalogo(int indice);

    TSlideStack *TabControl = nullptr;
    QLineEdit *Edt_pro_buscar = nullptr;
    QPushButton *Sbt_pro_buscar = nullptr;
    TFoto *Img_pro_camera = nullptr;
    TResultadoProduto *m_resultado = nullptr;
    QScrollArea *m_rolagem = nullptr; // scrolls the result area
    TPaginaMais *m_paginaMais = nullptr;
    TPaginaNota *m_paginaNota = nullptr;
    TBarraNavegacao *m_menu = nullptr;
    TConsultaProduto *m_consulta = nullptr;
    TPropaganda *m_propaganda = nullptr;

    // Created after the controls, so they lie above them; released before the controls go.
    TFancyDialog *fancy = nullptr;
    std::unique_ptr<TEscolhaNota> m_escolha;
    T99Permissions *permissao = nullptr;
    TFocusKeeper *m_teclado = nullptr;
};

extern TFrm_tributacao *Frm_tributacao;
