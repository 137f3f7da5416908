#pragma once
// Invoice-type vocabulary: the purposes a user can pick for an incoming or an
// outgoing invoice, and how the code sent with every product query is built
// from the choices. Pure data and functions, no widgets.

#include <QList>
#include <QString>

namespace zn4::nota {

// The code of a fresh lookup: outgoing, coupon (SAT/NFCe), no regime, no client type.
inline const QString codigoPadrao()
{
    return QStringLiteral("S000000");
}

// What an outgoing purpose still asks before its code is complete.
enum class TPergunta {
    Nada, // code complete at once ("S00", "S12" or "S11" + purpose)
    Regime, // asks the regime; the client digit is fixed to "1"
    RegimeECliente // asks the regime, then the client type
};

struct TFinalidade
{
    QString codigo; // "0101" for outgoing purposes, "01" for incoming ones
    QString rotulo; // the text shown in the chooser
};

// Outgoing purposes in the order the chooser lists them.
const QList<TFinalidade> &finalidadesSaida();
// Incoming purposes in the order the chooser lists them.
const QList<TFinalidade> &finalidadesEntrada();

// What the outgoing purpose `finalidade` (four digits) asks next.
TPergunta perguntaSaida(const QString &finalidade);

// The complete code of an outgoing purpose that asks nothing ("S000000",
// "S120102", "S110303", ...). Empty for a purpose that does ask something.
QString codigoSaidaDireto(const QString &finalidade);

// "S" + regime + client type + purpose. Purposes that ask only the regime pass "1" as client.
QString codigoSaida(const QString &regime, const QString &cliente, const QString &finalidade);

// The provisional code held while the regime or client-type menu is open: "S" + purpose.
QString codigoProvisorio(const QString &finalidade);

// "E" + purpose + "00".
QString codigoEntrada(const QString &finalidade);

// "Informações para Nota ( SAÍDA )" and the like, for "Saída", "Entrada", "Outras".
QString tituloNota(const QString &tipo);

// Upper-cases the letters a to z only (what a barcode query sends).
QString maiusculasAscii(const QString &texto);

} // namespace zn4::nota
