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

#include <memory>

class TMemTable;

// Outcome of one code of a batch lookup.
enum class TSituacaoLote { Pendente, Encontrado, NaoEncontrado, Falha, Invalido };

// Views of a batch's lines.
enum class TFiltroLote { Todos, Divergentes, NaoEncontrados, ComFalha };

// One line of the list.
struct TLinhaLote
{
    TItemLista item;
    int consulta = -1; // index into TLote::consultas; -1 when the code is invalid
    bool duplicada = false; // the same code came on an earlier line
    // The current-value columns (TColunaAtual flags) that differ from the answer, worked out
    // when the answer is recorded: a filter or a sort of a long table reads it for every line.
    quint8 divergencias = 0;

    bool valida() const { return consulta >= 0; }
    // Why the code is refused (TGtin::motivo), worked out again when asked: a list of a
    // million codes does not keep a million reasons.
    QString motivo() const { return TGtin::verifica(item.codigo).motivo; }
};

// What a code's lookup brought: held apart, for found and failed codes only, so that a code
// not answered yet costs a few bytes, not the texts of a whole product.
struct TRespostaLote
{
    // The IBS/CBS classifications a batch has made, by NCM: the answers with the same NCM (most
    // of a shop's list shares a few hundred) hold one classification, made once.
    using Classificacoes = QHash<QString, std::shared_ptr<const TReformClassification>>;

    QJsonObject registro; // the product record as the server sent it (found)
    TDadosProduto dados; // its texts as the product page shows them (found)
    std::shared_ptr<const TReformClassification> reforma; // from the NCM the server answered (found)
    QString erro; // why it failed

    static std::shared_ptr<const TRespostaLote> de(const QJsonObject &registro);
    static std::shared_ptr<const TRespostaLote> de(const QJsonObject &registro, Classificacoes &feitas);
};

// One code sent to the server (lines with the same code share it).
struct TConsultaLote
{
    QString codigo;
    TSituacaoLote situacao = TSituacaoLote::Pendente;
    int tentativas = 0;
    std::shared_ptr<const TRespostaLote> resposta; // found or failed only

    // The answer's parts; empty ones when the code was not found (or not asked yet).
    const QJsonObject &registro() const;
    const TDadosProduto &dados() const;
    const TReformClassification &reforma() const;
    const QString &erro() const;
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
    TLote(const TListaLida &lida, const QString &nota)
        : TLote(lida, lida.itens, nota)
    {
    }
    // The list's items given apart: a caller that hands over the reader's own (and keeps none)
    // holds a long list once.
    TLote(const TListaLida &lida, QList<TItemLista> itens, const QString &nota);

    QString nota() const { return m_nota; }
    unsigned colunasAtuais() const { return m_colunas; }
    // The list brought a description column; the names of its other columns, in its order.
    bool temDescricao() const { return m_temDescricao; }
    const QStringList &nomesOutras() const { return m_nomesOutras; }
    const QList<TLinhaLote> &linhas() const { return m_linhas; }
    const QList<TConsultaLote> &consultas() const { return m_consultas; }
    QList<int> linhasDe(int consulta) const;

    // Names the list and the invoice type: the same codes in the same order with the same
    // invoice type give the same text (a hex digest), whatever the file was called.
    QString identificador() const;

    TSituacaoLote situacao(int linha) const;
    // The current-value columns (TColunaAtual flags) whose value differs from the answer.
    unsigned divergencias(int linha) const { return m_linhas.at(linha).divergencias; }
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
    unsigned comparaComResposta(const TLinhaLote &linha) const;

    QString m_nota;
    unsigned m_colunas = 0;
    bool m_temDescricao = false;
    QStringList m_nomesOutras;
    QList<TLinhaLote> m_linhas;
    QList<TConsultaLote> m_consultas;
    // The lines of each code as a chain: its first line, then each line's next one (-1 ends
    // it). Two numbers per line, where a list per code cost an allocation per code.
    QList<int> m_primeiraLinha; // per code
    QList<int> m_proximaLinha; // per line
    TRespostaLote::Classificacoes m_classificacoes;
};
