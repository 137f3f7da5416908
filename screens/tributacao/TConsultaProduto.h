#pragma once
// The barcode lookup of the consultation window's product page: one lookup at a time, its
// answer on the product and invoice panels, the product photo fetched after it.

#include "TMemTable.h"
#include "Tasks.h"

#include <QObject>
#include <QString>

#include <optional>

class QPushButton;
class QScrollArea;
class TFoto;
class TFrm_tributacao;
class TResultadoProduto;

class TConsultaProduto : public QObject
{
    Q_OBJECT

public:
    // `botao` ("Buscar") carries the busy flag; `rolagem` scrolls `resultado`.
    TConsultaProduto(
        TFrm_tributacao *janela, QPushButton *botao, TResultadoProduto *resultado, QScrollArea *rolagem);

    // True while a lookup runs (the tag text of `Sbt_pro_buscar` is "S").
    bool consultando() const;
    // Looks `busca` up under the window's invoice type; dropped while one runs.
    void Listar_Produto(const QString &busca);

private:
    void Termino_Listar_Produto(const zn4::TaskResult<std::optional<TMemTable>> &r);
    void Download_Foto_Produto_Listview(const QString &tipo, const QString &barras, TFoto *img);
    void mostraFalha(const QString &mensagem);

    TFrm_tributacao *m_janela;
    QPushButton *Sbt_pro_buscar;
    TResultadoProduto *m_resultado;
    QScrollArea *m_rolagem;
    TFoto *Img_fixa_semfoto = nullptr;
    zn4::CancelToken m_fotoProduto; // the product photo on its way
};
