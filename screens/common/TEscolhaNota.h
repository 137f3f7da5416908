#pragma once
// The invoice-type chain shared by the consultation and the product detail windows:
// the type menu ("Entrada" / "Saída" / "Inf. Adicionais"), the incoming and outgoing
// choosers, the regime and client-type menus, the code they compose and the labels
// that show the choice.
//
// The current code lives in the dynamic property "hint" of the panel title label
// (`Lbl_tit_nota`): "S000000" at creation; every product query of the host window
// reads it when it starts. Every completed choice queries the barcode on display
// (the text of `Lbl_barras`), never whatever the search field holds by then.
//
// Usage (host window constructor, after its message dialog):
//     escolha = std::make_unique<TEscolhaNota>(this, Lbl_tit_nota, Lbl_tit_produto_nota1, Lbl_barras,
//                                              [this](const QString &busca) { Listar_Produto(busca); });
//     ... "Nota Ent/Sai" click -> escolha->Img_tipo_notaClick();
// Destroy it before the host's children go (a std::unique_ptr member does that).

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QWidget;
class TActionSheet;
class TCustomCombobox;

class TEscolhaNota
{
public:
    // `consulta` starts the host's product query with the given search text (already
    // upper-cased); the host reads the current code itself when the query starts.
    using TConsulta = std::function<void(const QString &busca)>;

    TEscolhaNota(
        QWidget *host, QLabel *lblTitNota, QLabel *lblTitProdutoNota1, QLabel *lblBarras, TConsulta consulta);
    ~TEscolhaNota();
    TEscolhaNota(const TEscolhaNota &) = delete;
    TEscolhaNota &operator=(const TEscolhaNota &) = delete;

    // The current invoice-type code (hint of Lbl_tit_nota).
    QString codigo() const;
    void setCodigo(const QString &codigo);
    // What a new barcode lookup does first: code "S000000", title "( SAÍDA )".
    void reinicia();

    // "Nota Ent/Sai": opens the type menu.
    void Img_tipo_notaClick();

    // The steps of the chain (menu and chooser items call these).
    void Escolhe_Tipo_Nota(const QString &tipo); // "Saída", "Entrada" or "Outras"
    void Escolhe_Regime(const QString &regime); // "1" or "2"
    void Escolhe_Tipo_Cliente(const QString &tipo); // "1" or "2"
    void Entrada_ItemClick();
    void Saida_ItemClick();

    QString regime_saida() const { return m_regimeSaida; }

    TActionSheet *menu_nota() const { return m_menuNota.get(); }
    TActionSheet *menu_regime() const { return m_menuRegime.get(); }
    TActionSheet *menu_tp_cliente() const { return m_menuTpCliente.get(); }
    TCustomCombobox *c_ent() const { return m_cEnt.get(); }
    TCustomCombobox *c_sai() const { return m_cSai.get(); }

private:
    void consultaExibido();

    QPointer<QLabel> m_titNota;
    QPointer<QLabel> m_titProdutoNota1;
    QPointer<QLabel> m_barras;
    TConsulta m_consulta;
    QString m_regimeSaida;
    QString m_finalidadeSaida; // purpose last chosen in c_sai

    std::unique_ptr<TActionSheet> m_menuNota;
    std::unique_ptr<TActionSheet> m_menuRegime;
    std::unique_ptr<TActionSheet> m_menuTpCliente;
    std::unique_ptr<TCustomCombobox> m_cEnt;
    std::unique_ptr<TCustomCombobox> m_cSai;
};
