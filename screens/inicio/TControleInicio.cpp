/*
 * Runs the start screen's server calls on background tasks and reads and writes its settings. Each
 * call raises the task count before runTask and lowers it in the completion, before the caller's
 * callback, so ocupado holds from the request until its answer is handed back; entra and grava
 * also keep their own flag up for that span. The static helpers go through FDM for the settings
 * table, compare version texts and describe the running system.
 */
#include "TControleInicio.h"

#include "Tasks.h"
#include "zn4_config.h"

#include <QStringList>
#include <QSysInfo>
#include <QVersionNumber>

namespace {
// The type tag written with every setting below.
const QString kTexto = QStringLiteral("TEXTO");
}

TControleInicio::TControleInicio(QObject *parent)
    : QObject(parent)
{
}

void TControleInicio::consultaConta(std::function<void(bool, const QString &)> fim)
{
    // Counted before the task starts, so ocupado is already true when this call returns.
    ++m_tarefas;
    zn4::runTask(
        this, [] { return FDM->WebConsultaUsuario().has_value(); },
        [this, fim = std::move(fim)](const zn4::TaskResult<bool> &r) {
            // Lowered before fim runs, so inside the callback this task no longer counts as
            // running.
            --m_tarefas;
            fim(r.ok, r.error);
        });
}

void TControleInicio::consultaContaAposLogin(std::function<void()> fim)
{
    ++m_tarefas;
    zn4::runTask(
        this, [] { return FDM->WebConsultaUsuario().has_value(); },
        [this, fim = std::move(fim)](const zn4::TaskResult<bool> &r) {
            --m_tarefas;
            // A failure changes nothing: the sign-in stands, as before the refresh.
            if (r.ok && r.value)
                fim();
        });
}

void TControleInicio::consultaVersao(
    const TVersaoInput &entrada, std::function<void(bool, const QString &, std::optional<QString>)> fim)
{
    ++m_tarefas;
    zn4::runTask(
        this, [entrada] { return FDM->WebConsultaVersao(entrada); },
        [this, fim = std::move(fim)](const zn4::TaskResult<std::optional<QString>> &r) {
            --m_tarefas;
            // The version is passed only when the task succeeded; on failure fim always gets
            // nullopt.
            fim(r.ok, r.error, r.ok ? r.value : std::nullopt);
        });
}

void TControleInicio::entra(
    const TLoginInput &entrada, std::function<void(bool, const QString &, std::optional<QString>)> fim)
{
    m_loginEmCurso = true;
    ++m_tarefas;
    zn4::runTask(
        this, [entrada] { return FDM->Weblogin(entrada); },
        [this, fim = std::move(fim)](const zn4::TaskResult<std::optional<QString>> &r) {
            --m_tarefas;
            // Cleared before fim, so the callback may start another login.
            m_loginEmCurso = false;
            fim(r.ok, r.error, r.ok ? r.value : std::nullopt);
        });
}

void TControleInicio::grava(const TUsuario &usuario, std::function<void(bool, const QString &, bool)> fim)
{
    m_gravacaoEmCurso = true;
    ++m_tarefas;
    zn4::runTask(
        this, [usuario] { return FDM->WebNovoUsuario(usuario); },
        [this, fim = std::move(fim)](const zn4::TaskResult<bool> &r) {
            --m_tarefas;
            m_gravacaoEmCurso = false;
            // The account counts as saved only when the task ran and the server call returned
            // true.
            fim(r.ok, r.error, r.ok && r.value);
        });
}

void TControleInicio::preparaDados(const QString &identificador)
{
    // Without a data module nothing is configured and the call does nothing.
    if (!FDM)
        return;
    FDM->setServidor(QString::fromLatin1(zn4::config::apiHost), zn4::config::apiPort);
    FDM->setDeviceIdentifier(identificador);
}

QString TControleInicio::codigoAparelho()
{
    return FDM ? QString::number(FDM->deviceCode()) : QString();
}

bool TControleInicio::usuarioCarregado()
{
    const TMemTable t = FDM->tmpUsuario();
    return t.Active() && !t.IsEmpty();
}

QString TControleInicio::emailLembrado()
{
    return FDM->Consulta_TabConfig(QStringLiteral("USUARIO EMAIL"), QString());
}

bool TControleInicio::conectadoLembrado()
{
    return FDM->Consulta_TabConfig(QStringLiteral("USUARIO CONECTADO"), QStringLiteral("NAO"))
        == QLatin1String("SIM");
}

QString TControleInicio::senhaLembrada()
{
    return FDM->Consulta_TabConfig(QStringLiteral("USUARIO SENHA"), QString());
}

void TControleInicio::lembraEmail(const QString &email)
{
    FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, email);
}

void TControleInicio::lembraConectado(bool ligado, const QString &senha, const QString &emailConta)
{
    // Turning the toggle off writes an empty password, so none is kept for the next start.
    FDM->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, ligado ? senha : QString());
    // With no account shown the label is empty: the e-mail remembered before stays.
    if (!emailConta.isEmpty())
        lembraEmail(emailConta);
    FDM->Grava_TabConfig(
        QStringLiteral("USUARIO CONECTADO"), kTexto, ligado ? QStringLiteral("SIM") : QStringLiteral("NAO"));
}

void TControleInicio::lembraCadastro(const QString &email)
{
    // An e-mail already remembered is not replaced by the new account's.
    if (emailLembrado().isEmpty() && !email.isEmpty())
        lembraEmail(email);
    FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), kTexto, QStringLiteral("SIM"));
}

QString TControleInicio::lembraAcesso(const QString &email, const QString &senha)
{
    // The first failing write stops the rest; its message is returned instead of thrown, so the
    // caller decides how to report it.
    try {
        FDM->Grava_TabConfig(QStringLiteral("USUARIO EMAIL"), kTexto, email);
        FDM->Grava_TabConfig(QStringLiteral("USUARIO SENHA"), kTexto, senha);
        // Product photos are turned on only when the setting reads empty, so an earlier choice
        // stays.
        if (FDM->Consulta_TabConfig(QStringLiteral("FOTO PRODUTO"), QString()).isEmpty())
            FDM->Grava_TabConfig(QStringLiteral("FOTO PRODUTO"), kTexto, QStringLiteral("SIM"));
    } catch (const ZnError &e) {
        return e.message();
    }
    return QString();
}

int TControleInicio::comparaVersao(const QString &a, const QString &b)
{
    // Parts are compared pairwise up to the longer list: "1.9" against "1.10" compares 9 with 10
    // and gives -1.
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = i < pa.size() ? pa[i] : QString();
        const QString y = i < pb.size() ? pb[i] : QString();
        bool okx = false, oky = false;
        // A part missing from the shorter text counts as 0, so "1.2" equals "1.2.0". A part that
        // is present but empty or not a number fails toLongLong and sends the pair to the text
        // comparison, e.g. "1.2a" against "1.2b" gives -1.
        const qlonglong nx = x.isEmpty() && i >= pa.size() ? 0 : x.toLongLong(&okx);
        const qlonglong ny = y.isEmpty() && i >= pb.size() ? 0 : y.toLongLong(&oky);
        if (i >= pa.size())
            okx = true;
        if (i >= pb.size())
            oky = true;
        if (okx && oky) {
            if (nx != ny)
                return nx < ny ? -1 : 1;
            continue;
        }
        const int c = QString::compare(x, y, Qt::CaseSensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool TControleInicio::versaoNova(const QString &app, const QString &svr)
{
    const QString s = svr.trimmed();
    // The answer is trimmed and must start with a digit, so an empty reply or a server message
    // never counts as newer.
    return !s.isEmpty() && s.at(0).isDigit() && comparaVersao(app, s) < 0;
}

QString TControleInicio::textoSistema()
{
    QString nome = QSysInfo::productType();
    // Falls back to the kernel's name when the product is not known, then capitalises the first
    // letter, e.g. "windows" becomes "Windows".
    if (nome.isEmpty() || nome == QLatin1String("unknown"))
        nome = QSysInfo::kernelType();
    if (!nome.isEmpty())
        nome[0] = nome[0].toUpper();
    QVersionNumber versao = QVersionNumber::fromString(QSysInfo::productVersion());
    // A product version that does not parse is replaced by the kernel's; the result reads like
    // "Windows(64): 10.0".
    if (versao.isNull())
        versao = QVersionNumber::fromString(QSysInfo::kernelVersion());
    return QStringLiteral("%1(%2): %3.%4")
        .arg(nome)
        .arg(QSysInfo::WordSize)
        .arg(versao.majorVersion())
        .arg(versao.minorVersion());
}
