#pragma once

#include "TLote.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QString>

// The work file of a batch lookup: one JSON line per answer, appended as it arrives and
// handed to the system at once, so a process that is killed loses nothing it had received.
// The file is named after the list's identifier (codes and invoice type), so reopening the
// same list finds it. Used from one thread.
class TDiarioLote
{
public:
    // An answer older than this is asked again: tax data moves.
    static constexpr qint64 kValidadeSegundos = 7 * 24 * 3600;

    struct Entrada
    {
        TSituacaoLote situacao = TSituacaoLote::Pendente;
        QJsonObject registro;
        QDateTime em;
    };

    using Guardadas = QHash<QString, Entrada>; // by code

    explicit TDiarioLote(QString caminho)
        : m_caminho(std::move(caminho))
    {
    }

    // The application's data folder, sub-folder "lotes".
    static QString pastaPadrao();
    static QString caminhoPara(const QString &pasta, const TLote &lote);

    QString caminho() const { return m_caminho; }

    // The answers kept for `identificador` (found and not found only; failures are asked
    // again), the last one of each code. A line cut short by a kill is skipped.
    Guardadas carrega(const QString &identificador, const QDateTime &agora) const;

    struct Aplicadas
    {
        int respostas = 0;
        QDateTime maisAntiga; // when the oldest answer put came; invalid when none
    };
    // Puts the kept answers into the batch's unanswered codes.
    static Aplicadas aplica(TLote &lote, const Guardadas &guardadas);

    // Opens for appending; a new file gets a first line naming the list.
    bool abre(const TLote &lote, QString *erro = nullptr);
    bool grava(const TConsultaLote &consulta);
    void fecha() { m_arquivo.close(); }
    bool remove();

private:
    QString m_caminho;
    QFile m_arquivo;
};
