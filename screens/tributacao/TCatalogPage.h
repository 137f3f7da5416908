#pragma once

// One catalogue page of the consultation window (butcher, produce, bakery).
// The three pages are the same class; everything that differs between them
// (object names, texts, group letter) comes from TCatalogNames.

#include "TCatalogLote.h"
#include "TCatalogModel.h"
#include "TCatalogNames.h"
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
