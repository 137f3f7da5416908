#pragma once

// One catalogue page of the consultation window (butcher, produce, bakery).
// The three pages are the same class; everything that differs between them
// (object names, texts, group letter) comes from TCatalogNames.

#include "TCatalogModel.h"
#include "TMemTable.h"
#include "Tasks.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QLabel;
class TFrm_tributacao;
class TCatalogModel;
class TCatalogListView;
class TCatalogDelegate;

enum class TCatalogKind { Acougue, Horti, Padaria };

// Names and texts of one catalogue page.
struct TCatalogNames
{
    QString page; // Tab_acougue
    QString titleText; // "Açougue (SP)"
    QString toolbar; // Rct_aco_toolbar
    QString zn4Label; // Lbl_aco_zn4
    QString titleLabel; // Lbl_aco_titulo
    QString searchEdit; // Edt_aco_buscar
    QString searchButton; // Sbt_aco_buscar
    QString list; // Lvw_acougue
    QString txtPrefix; // txtAcougue
    QString imgPrefix; // imgAcougue
    QString nothingFound; // Img_SemAcougue
    QString startHelp; // Lyt_inicialAco_ajuda
    QString startZn4; // Lyt_inicialAco_zn4
    QString grupo; // "A"
    QString resultTable; // tmpAcougueCons
    QString helpPicture; // the start picture, its example search one of the page's own products

    // Item object names: prefix + suffix.
    QString txtTitle() const { return txtPrefix; }
    QString txtNcmTit() const { return txtPrefix + QStringLiteral("NCMTit"); }
    QString txtNcm() const { return txtPrefix + QStringLiteral("NCM"); }
    QString txtCestTit() const { return txtPrefix + QStringLiteral("CESTTit"); }
    QString txtCest() const { return txtPrefix + QStringLiteral("CEST"); }
    QString txtIcmsTit() const { return txtPrefix + QStringLiteral("ICMSTit"); }
    QString txtIcms() const { return txtPrefix + QStringLiteral("ICMS"); }
    QString imgPhoto() const { return imgPrefix; }
    QString imgOk() const { return imgPrefix + QStringLiteral("Ok"); }
};

const TCatalogNames &catalogNames(TCatalogKind kind);

// A page of results as the query's worker leaves it: the items ready for the list, built
// off the UI thread from the result table, and how many records that table held.
struct TCatalogLote
{
    int registros = 0;
    QList<TCatalogItem> itens;
};

// The items of a result table, in table order. `fotoBase` is the catalogue photo base when
// photos are to be fetched (each item then waits for fotoBase + barcode + ".jpg"), empty
// when every item shows the no-photo picture. Safe on any thread.
TCatalogLote Monta_Lote(const TMemTable &tabela, const QString &fotoBase);
// The address of a catalogue item's photo under the account's catalogue photo base.
QString Url_Foto_Catalogo(const QString &fotoBase, const QString &barras);

class TCatalogPage : public QWidget
{
    Q_OBJECT
public:
    TCatalogPage(TCatalogKind kind, TFrm_tributacao *host, QWidget *parent = nullptr);
    ~TCatalogPage() override;

    TCatalogKind kind() const { return m_kind; }
    const TCatalogNames &names() const;

    // The list's model and view (tests and the detail window read items through them).
    TCatalogModel *model() const { return m_model; }
    TCatalogListView *listView() const { return m_list; }

    // The search text sent for page 1 of the current search; follow-up pages use it.
    QString currentSearch() const { return m_busca; }

    // Search button / Return in the search box.
    void Sbt_buscarClick();
    // Starts the query of one page (drops it while another query of this list runs).
    void Listar(int pagina, const QString &busca, bool limpar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void nomeiaToolbar(QWidget *pagina);
    void buildSearchStrip();
    void buildListArea();
    void layoutOverlays();
    void Termino_Listar(zn4::TaskResult<std::optional<TCatalogLote>> r);
    void recebeFatia();
    void fimDaPagina();
    void mostraErro(const QString &titulo, const QString &mensagem);
    void Adiciona_Item(TCatalogItem item);
    void Download_Foto_Listview();
    void fotoPasso(quint64 geracao, int index, int n);
    struct FotoPedida
    {
        quint64 id;
        QString url;
    };
    void baixaFotos(quint64 geracao, QList<FotoPedida> lote, int index, int n);
    void ItemClickEx(int row, int object);
    void pagingCheck();
    bool photosOn() const;

    TCatalogKind m_kind;
    TFrm_tributacao *host() const { return m_hostGuard ? m_host : nullptr; }
    TFrm_tributacao *m_host = nullptr;
    QPointer<QObject> m_hostGuard; // the host window, while it exists
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
    QWidget *m_listArea = nullptr;
    TCatalogListView *m_list = nullptr;
    TCatalogModel *m_model = nullptr;
    TCatalogDelegate *m_delegate = nullptr;
    QWidget *m_startHelp = nullptr;
    QWidget *m_startZn4 = nullptr;
    QWidget *m_promo = nullptr;
    QWidget *m_nothingFound = nullptr;
    QString m_busca;
    quint64 m_geracao = 0; // bumped when a new search empties the list
    // The page being taken into the list, a slice per turn of the event loop.
    QList<TCatalogItem> m_chegando;
    qsizetype m_proximo = 0;
    bool m_paginaFalhou = false;
    QString m_erroPagina;
    zn4::CancelToken m_foto; // the photos of the walk on their way
    bool m_pagingQueued = false;
};
