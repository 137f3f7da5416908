/*
 * Builds the JSON text of an account record by hand. AsJsonString walks a fixed table that pairs
 * each key with one of the struct's fields, separates the pairs with commas and writes each value
 * through appendJsonString, which quotes and escapes it.
 */
#include "TUsuario.h"

namespace {

void appendJsonString(QString &out, const QString &s)
{
    static const char hex[] = "0123456789abcdef";
    out += QLatin1Char('"');
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hex[c.unicode() >> 4]);
                out += QLatin1Char(hex[c.unicode() & 0xF]);
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

} // namespace

QString TUsuario::AsJsonString() const
{
    // The array fixes the key order of the output; the keys are literals that need no escaping.
    const std::pair<const char *, const QString *> members[] = {
        { "email", &EMAIL },
        { "usuario", &USUARIO },
        { "licenca", &LICENCA },
        { "senha", &SENHA },
        { "celular", &CELULAR },
        { "empresa", &EMPRESA },
        { "ramo", &RAMO },
        { "regime", &REGIME },
        { "origem", &ORIGEM },
        { "cep", &CEP },
    };
    QString out = QStringLiteral("{");
    // Puts a comma before every pair but the first.
    bool first = true;
    for (const auto &[key, value] : members) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":");
        appendJsonString(out, *value);
    }
    out += QLatin1Char('}');
    return out;
}
