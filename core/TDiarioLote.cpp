#include "TDiarioLote.h"

#include "SystemFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString nomeDaSituacao(TSituacaoLote s)
{
    switch (s) {
    case TSituacaoLote::Encontrado:
        return QStringLiteral("encontrado");
    case TSituacaoLote::NaoEncontrado:
        return QStringLiteral("nao_encontrado");
    case TSituacaoLote::Falha:
        return QStringLiteral("falha");
    default:
        return QString();
    }
}

// A product record as this program writes it: an object of the answer's fields, each a
// plain value (a number the file holds as null included). Anything else (nothing, a text,
// an empty or nested object) was not written by a lookup that found the product.
bool registroLegivel(const QJsonValue &v)
{
    if (!v.isObject() || v.toObject().isEmpty())
        return false;
    const QJsonObject o = v.toObject();
    return std::all_of(o.begin(), o.end(),
        [](const QJsonValueConstRef &campo) { return !campo.isObject() && !campo.isArray(); });
}

QByteArray linha(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString TDiarioLote::pastaPadrao()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("lotes"));
}

QString TDiarioLote::caminhoPara(const QString &pasta, const TLote &lote)
{
    return QDir(pasta).filePath(QStringLiteral("lote-%1.jsonl").arg(lote.identificador()));
}

TDiarioLote::Guardadas TDiarioLote::carrega(const QString &identificador, const QDateTime &agora) const
{
    Guardadas kept;
    QFile f(m_caminho);
    if (!f.open(QIODevice::ReadOnly))
        return kept;
    bool primeira = true;
    while (!f.atEnd()) {
        const QByteArray l = f.readLine();
        if (!l.endsWith('\n'))
            break; // the last line was cut short
        const QJsonObject o = QJsonDocument::fromJson(l).object();
        if (primeira) {
            primeira = false;
            if (o.value(QLatin1String("lote")).toString() != identificador)
                return {}; // another list's file
            continue;
        }
        const QString codigo = o.value(QLatin1String("codigo")).toString();
        const QString s = o.value(QLatin1String("situacao")).toString();
        const QDateTime em
            = QDateTime::fromString(o.value(QLatin1String("em")).toString(), Qt::ISODateWithMs);
        if (codigo.isEmpty() || !em.isValid())
            continue;
        Entrada e;
        e.em = em;
        if (s == QLatin1String("encontrado"))
            e.situacao = TSituacaoLote::Encontrado;
        else if (s == QLatin1String("nao_encontrado"))
            e.situacao = TSituacaoLote::NaoEncontrado;
        else
            e.situacao = TSituacaoLote::Falha;
        const QJsonValue registro = o.value(QLatin1String("registro"));
        // "Found" without a record that reads as one is no answer: never counted as found.
        const bool semRegistro = e.situacao == TSituacaoLote::Encontrado && !registroLegivel(registro);
        e.registro = registro.toObject();
        if (e.situacao == TSituacaoLote::Falha || semRegistro || em.secsTo(agora) > kValidadeSegundos) {
            kept.remove(codigo); // a later failure, a damaged entry or a stale answer: ask again
            continue;
        }
        kept.insert(codigo, e);
    }
    return kept;
}

TDiarioLote::Aplicadas TDiarioLote::aplica(TLote &lote, const Guardadas &guardadas)
{
    Aplicadas a;
    for (int c = 0; c < lote.consultas().size() && !guardadas.isEmpty(); ++c) {
        const TConsultaLote &consulta = lote.consultas().at(c);
        if (consulta.situacao != TSituacaoLote::Pendente)
            continue;
        const auto it = guardadas.constFind(consulta.codigo);
        if (it == guardadas.cend())
            continue;
        lote.registra(c, it->situacao, it->registro, QString(), 0);
        ++a.respostas;
        if (!a.maisAntiga.isValid() || it->em < a.maisAntiga)
            a.maisAntiga = it->em;
    }
    return a;
}

bool TDiarioLote::abre(const TLote &lote, QString *erro)
{
    QDir().mkpath(QFileInfo(m_caminho).absolutePath());
    m_arquivo.setFileName(m_caminho);
    // Another list's file by that name, or a first line cut short, is started anew.
    bool novo = true;
    {
        QFile f(m_caminho);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray primeira = f.readLine();
            novo = !primeira.endsWith('\n')
                || QJsonDocument::fromJson(primeira).object().value(QLatin1String("lote")).toString()
                    != lote.identificador();
        }
    }
    if (!m_arquivo.open(novo ? (QIODevice::WriteOnly | QIODevice::Truncate)
                             : (QIODevice::WriteOnly | QIODevice::Append))) {
        if (erro)
            *erro = QStringLiteral("Não foi possível abrir o arquivo de trabalho %1: %2")
                        .arg(m_caminho, zn4::fileFailureText(m_arquivo));
        return false;
    }
    if (!novo) {
        // A kill mid-line leaves a fragment: end it so the next line starts clean.
        QFile f(m_caminho);
        if (f.open(QIODevice::ReadOnly) && f.size() > 0 && f.seek(f.size() - 1) && f.read(1) != "\n")
            m_arquivo.write("\n");
        m_arquivo.flush();
        return true;
    }
    QJsonObject cab;
    cab.insert(QLatin1String("lote"), lote.identificador());
    cab.insert(QLatin1String("nota"), lote.nota());
    cab.insert(QLatin1String("codigos"), int(lote.consultas().size()));
    cab.insert(QLatin1String("criado"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const bool ok = m_arquivo.write(linha(cab)) > 0 && m_arquivo.flush();
    if (!ok && erro)
        *erro = QStringLiteral("Não foi possível gravar o arquivo de trabalho %1: %2")
                    .arg(m_caminho, zn4::fileFailureText(m_arquivo));
    return ok;
}

bool TDiarioLote::grava(const TConsultaLote &c)
{
    if (!m_arquivo.isOpen())
        return false;
    QJsonObject o;
    o.insert(QLatin1String("codigo"), c.codigo);
    o.insert(QLatin1String("situacao"), nomeDaSituacao(c.situacao));
    if (c.situacao == TSituacaoLote::Encontrado)
        o.insert(QLatin1String("registro"), c.registro());
    if (!c.erro().isEmpty())
        o.insert(QLatin1String("erro"), c.erro());
    o.insert(QLatin1String("tentativas"), c.tentativas);
    o.insert(QLatin1String("em"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    // One write of the whole line, then flushed to the system: a kill cannot split it
    // from within this process, only leave it out.
    return m_arquivo.write(linha(o)) > 0 && m_arquivo.flush();
}

bool TDiarioLote::remove()
{
    m_arquivo.close();
    return QFile::remove(m_caminho) || !QFile::exists(m_caminho);
}
