#pragma once

#include "TDadosProduto.h"
#include "TGtin.h"
#include "TLeitorLista.h"
#include "TReformClassification.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class TMemTable;

// Outcome of one code of a batch lookup.
enum class TSituacaoLote { Pendente, Encontrado, NaoEncontrado, Falha, Invalido };

// Views of a batch's lines.
enum class TFiltroLote { Todos, Divergentes, NaoEncontrados, ComFalha };

// One line of the list.
struct TLinhaLote
{
    TItemLista item;
    TGtin gtin;
    int consulta = -1; // index into TLote::consultas; -1 when the code is invalid
    bool duplicada = false; // the same code came on an earlier line
};

// One code sent to the server (lines with the same code share it).
struct TConsultaLote
{
    QString codigo;
    TSituacaoLote situacao = TSituacaoLote::Pendente;
    QJsonObject registro; // the product record as the server sent it (found only)
    TDadosProduto dados; // its texts as the product page shows them
    TReformClassification reforma; // IBS/CBS, from the NCM the server answered (found only)
    QString erro; // why it failed
    int tentativas = 0;
};

struct TResumoLote
{
    int linhas = 0;
    int invalidas = 0;
    int duplicadas = 0;
    int encontradas = 0;
    int naoEncontradas = 0;
    int comFalha = 0;
    int pendentes = 0;
    int divergentes = 0;
    // Found lines by their IBS/CBS classification.
    int aliquotaZero = 0;
    int reduzidas = 0;
    int integrais = 0;
    int aConferir = 0;
};

// A product list made ready for a batch lookup: every line checked, every distinct valid
// code once in `consultas`, and the results as they come. A plain value, not thread-safe.
class TLote
{
public:
    TLote() = default;
    TLote(const TListaLida &lida, const QString &nota);

    QString nota() const { return m_nota; }
    unsigned colunasAtuais() const { return m_colunas; }
    // The list brought a description column; the names of its other columns, in its order.
    bool temDescricao() const { return m_temDescricao; }
    const QStringList &nomesOutras() const { return m_nomesOutras; }
    const QList<TLinhaLote> &linhas() const { return m_linhas; }
    const QList<TConsultaLote> &consultas() const { return m_consultas; }
    QList<TConsultaLote> &consultas() { return m_consultas; }
    QList<int> linhasDe(int consulta) const { return m_linhasDe.value(consulta); }

    // Names the list and the invoice type: the same codes in the same order with the same
    // invoice type give the same text (a hex digest), whatever the file was called.
    QString identificador() const;

    TSituacaoLote situacao(int linha) const;
    // The current-value columns (TColunaAtual flags) whose value differs from the answer.
    unsigned divergencias(int linha) const;
    bool pertence(int linha, TFiltroLote filtro) const;
    TResumoLote resumo() const;

    // Records a found product, a not-found code or a failure.
    void registra(int consulta, TSituacaoLote situacao, const QJsonObject &registro, const QString &erro,
        int tentativas);

    // The first record of a product answer as JSON (lower-case keys, null fields left out),
    // and back through the same loader the answers go through.
    static QJsonObject registroDe(const TMemTable &tabela);
    static TDadosProduto dadosDe(const QJsonObject &registro);

    // The comparison of one field: both sides reduced to their digits, leading zeros aside
    // ("0201.30.00" equals "02013000", "060" equals "60"). An empty list value is not compared.
    static bool difere(const QString &daLista, const QString &daResposta);

private:
    QString m_nota;
    unsigned m_colunas = 0;
    bool m_temDescricao = false;
    QStringList m_nomesOutras;
    QList<TLinhaLote> m_linhas;
    QList<TConsultaLote> m_consultas;
    QHash<int, QList<int>> m_linhasDe;
};
