#pragma once

#include "Guarded.h"
#include "TMemTable.h"
#include "TUsuario.h"
#include "ZnError.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TFDM;

// Inputs the version query takes from the start screen (read on the UI thread).
struct TVersaoInput
{
    QString versao; // text of Lbl_tab3_versao
    QString sistema; // text of Lbl_tab3_sistema
    QString email; // text of Lbl_tab3_email
};

// Inputs the login check takes from the start screen (read on the UI thread).
struct TLoginInput
{
    QString email; // text of Edt_tab2_usuario
    QString senha; // text of Edt_tab2_senha
};

// The e-mail a batch run's lookups send: read from the settings by the run's first lookup and
// kept for the rest of the run, so that a run reads the settings file once, not once per code.
// A read that fails is tried again by the next lookup. Shared by the run's workers.
class TEmailDaExecucao
{
public:
    QString le(TFDM &fdm);

private:
    QMutex m_mutex; // the run's other lookups wait for the first read instead of reading too
    std::optional<QString> m_email;
};

// Device code: the sum of each character's 1-based position times its UTF-16 value,
// 32-bit wrap-around. "" -> 0, "abc" -> 590, "ZN4" -> 402.
qint32 Codigo_Aparelho(const QString &id);

// The data module: local settings store, the last result tables, the API client and its
// operations, and the image download. One instance in the program, which sets `FDM` to it.
class TFDM : public QObject
{
    Q_OBJECT

public:
    explicit TFDM(QObject *parent = nullptr);
    ~TFDM() override;

    // ---- Settings store (thread-safe; each call opens the file, runs one statement and
    // closes it; failures throw ZnError with the database message) ----
    void Grava_TabConfig(const QString &campo, const QString &tipo, const QString &valor);
    QString Consulta_TabConfig(const QString &campo, const QString &retorno);
    QString pega_data_atualizacao(const QString &data);
    void Apaga_TabConfig(); // "delete from configuracoes"

    // Folder of the settings file; empty (the default) means the system's documents folder.
    void setDocumentsFolder(const QString &dir) { m_documentsFolder.set(dir); }
    QString settingsFilePath() const;

    // ---- Where the server and the pictures are, and how long to wait. Set on the UI thread,
    // read by the operations on workers: every access takes the same lock. ----
    // The API server; the two parts change together, so a lookup never mixes them.
    void setServidor(const QString &ipServidor2, int porta2);
    // Base locations of the account's photo sets: the product photo and the catalogue's.
    void setDirFoto1(const QString &dir) { m_conexao.write(&Conexao::dir_foto1, dir); }
    QString dirFoto1() const { return m_conexao.read(&Conexao::dir_foto1); }
    void setDirFoto2(const QString &dir) { m_conexao.write(&Conexao::dir_foto2, dir); }
    QString dirFoto2() const { return m_conexao.read(&Conexao::dir_foto2); }

    void setProbeUrl(const QString &url) { m_conexao.write(&Conexao::probeUrl, url); }
    QString probeUrl() const { return m_conexao.read(&Conexao::probeUrl); }
    void setImageBaseUrl(const QString &url) { m_conexao.write(&Conexao::imageBaseUrl, url); }
    QString imageBaseUrl() const { return m_conexao.read(&Conexao::imageBaseUrl); }
    // 20000 by default
    void setReceiveTimeoutMs(int ms) { m_conexao.write(&Conexao::receiveTimeoutMs, ms); }
    int receiveTimeoutMs() const { return m_conexao.read(&Conexao::receiveTimeoutMs); }
    // The longest one request may take, whatever arrives (the receive time-out applies
    // besides): an API call, the connectivity probe, a picture. The build sets them.
    struct Deadlines
    {
        int apiMs;
        int probeMs;
        int imageMs;
    };
    void setDeadlines(const Deadlines &deadlines) { m_conexao.write(&Conexao::deadlines, deadlines); }
    Deadlines deadlines() const { return m_conexao.read(&Conexao::deadlines); }
    // the 1000 ms pause of the version, login and account-save calls
    void setWaitMs(int ms) { m_conexao.write(&Conexao::waitMs, ms); }
    int waitMs() const { return m_conexao.read(&Conexao::waitMs); }

    // ---- Device ----
    // The device identifier of this platform (a phone would give its own): the start screen
    // and the command line both sign in with it.
    static QString platformDeviceIdentifier() { return QStringLiteral("ZN4"); }
    void setDeviceIdentifier(const QString &androidId) { m_conexao.write(&Conexao::deviceId, androidId); }
    QString deviceIdentifier() const { return m_conexao.read(&Conexao::deviceId); }
    qint32 deviceCode() const;

    // ---- Connectivity probe: HEAD to the probe URL. true when the answer is below 400,
    // false when 400 or above; throws "Erro (Internet)…" when no answer arrives. ----
    bool Check_Internet() const;

    // ---- Operations: synchronous, for worker threads; they read no widget.
    // std::nullopt / false: the probe answered 400 or more, nothing was done. The version
    // query also gives std::nullopt for an answer with an error status: no version known. ----
    std::optional<QString> WebConsultaVersao(const TVersaoInput &in);
    std::optional<QString> Weblogin(const TLoginInput &in);
    std::optional<TMemTable> WebConsultaUsuario();
    std::optional<TMemTable> WebConsultaProduto(
        const QString &busca, const QString &nota, const QString &opcao);
    // WebConsultaProduto without its connectivity probe, for a caller that knows the way to
    // the server works (a batch whose last lookup got an answer).
    std::optional<TMemTable> ConsultaProdutoSemSonda(
        const QString &busca, const QString &nota, const QString &opcao);
    // The batch's form of it: the e-mail the run read once (`email`), the connectivity probe
    // only when `sonda`, kind "B".
    std::optional<TMemTable> ConsultaProdutoDoLote(
        TEmailDaExecucao &email, const QString &codigo, const QString &nota, bool sonda);
    // A catalogue page keeps at most this many rows (the server's pages hold 20): the rest of
    // a longer answer is dropped, and the page counts as full. The account and product
    // queries keep only the first record, the one the screens show.
    static constexpr int kMaxLinhasCatalogo = 500;

    std::optional<TMemTable> WebConsultaProdutos(
        const QString &pagina, const QString &grupo, const QString &busca, const QString &nota);
    bool WebNovoUsuario(const TUsuario &usuario);

    // Last results (copies, taken under a lock).
    TMemTable tmpUsuario() const { return m_tmpUsuario.get(); }
    TMemTable tmpProdutosCons() const { return m_tmpProdutosCons.get(); }
    TMemTable tmpAcougueCons() const { return m_tmpAcougueCons.get(); }
    TMemTable tmpHortiCons() const { return m_tmpHortiCons.get(); }
    TMemTable tmpPadariaCons() const { return m_tmpPadariaCons.get(); }

    // ---- Images: GET `url` into memory (http/https only, redirects followed, certificates
    // verified, bounded time and size). Throws ZnError on any failure, status >= 400 included.
    QByteArray DownloadBytes(const QString &url) const;

private:
    struct Conexao
    {
        QString IpServidor2; // host name of the API server, without scheme
        int Porta2 = 8787; // its port, passed to the client as an unsigned 16-bit port
        QString dir_foto1;
        QString dir_foto2;
        QString probeUrl;
        QString imageBaseUrl;
        int receiveTimeoutMs = 20000;
        Deadlines deadlines {};
        int waitMs = 1000;
        QString deviceId;
    };
    struct Snapshot;
    Snapshot snapshot() const;
    using Slot = zn4::Guarded<TMemTable>;
    Slot *slotFor(const QString &grupo);
    // The remembered e-mail, read from the settings when asked; `padrao` when none.
    std::function<QString()> emailLembrado(const QString &padrao);
    // The table queries' common steps: opens `table` and keeps it empty in `slot`, asks
    // `path` with the e-mail `email` gives, the device code and `params`, loads at most
    // `maxLinhas` rows of the answer and keeps what was loaded, also when the load stops part way.
    TMemTable queryTable(Slot *slot, TMemTable table, const QString &path,
        const std::function<QString()> &email, const QStringList &params, qsizetype maxLinhas);
    TMemTable consultaProduto(const std::function<QString()> &email, const QString &busca,
        const QString &nota, const QString &opcao);

    QMutex m_settingsMutex; // one operation at a time on the settings file
    zn4::Guarded<QString> m_documentsFolder;
    zn4::Guarded<Conexao> m_conexao;
    Slot m_tmpUsuario;
    Slot m_tmpProdutosCons;
    Slot m_tmpAcougueCons;
    Slot m_tmpHortiCons;
    Slot m_tmpPadariaCons;
};

// The one data module of the program. Whoever creates it sets this (the program at start-up,
// a suite in its set-up); a module that is destroyed clears it when it is the one set.
extern TFDM *FDM;
