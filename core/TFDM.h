#pragma once

#include "TMemTable.h"
#include "TUsuario.h"
#include "ZnError.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <optional>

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

// Device code: the sum of each character's 1-based position times its UTF-16 value,
// 32-bit wrap-around. "" -> 0, "abc" -> 590, "ZN4" -> 402.
qint32 Codigo_Aparelho(const QString &id);

// The data module: local settings store, the last result tables, the API client and its
// operations, and the image download. One instance, created by main; `FDM` points at it.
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
    void setDocumentsFolder(const QString &dir);
    QString settingsFilePath() const;

    // ---- Server fields (set on the UI thread before any task uses them) ----
    QString IpServidor2;
    int Porta2 = 8787;
    QString dir_foto1;
    QString dir_foto2;

    void setProbeUrl(const QString &url);
    QString probeUrl() const;
    void setImageBaseUrl(const QString &url);
    QString imageBaseUrl() const;
    void setReceiveTimeoutMs(int ms); // 20000 by default
    int receiveTimeoutMs() const;
    // The longest one request may take, whatever arrives (the receive time-out applies
    // besides): an API call, the connectivity probe, a picture. The build sets them.
    struct Deadlines
    {
        int apiMs;
        int probeMs;
        int imageMs;
    };
    void setDeadlines(const Deadlines &deadlines);
    Deadlines deadlines() const;
    void setWaitMs(int ms); // the 1000 ms pause of the version, login and account-save calls
    int waitMs() const;

    // ---- Device ----
    // The device identifier of this platform (a phone would give its own): the start screen
    // and the command line both sign in with it.
    static QString platformDeviceIdentifier() { return QStringLiteral("ZN4"); }
    void setDeviceIdentifier(const QString &androidId);
    QString deviceIdentifier() const;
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
    // A catalogue page keeps at most this many rows (the server's pages hold 20): the rest of
    // a longer answer is dropped, and the page counts as full. The account and product
    // queries keep only the first record, the one the screens show.
    static constexpr int kMaxLinhasCatalogo = 500;

    std::optional<TMemTable> WebConsultaProdutos(
        const QString &pagina, const QString &grupo, const QString &busca, const QString &nota);
    bool WebNovoUsuario(const TUsuario &usuario);

    // Last results (copies, taken under a lock).
    TMemTable tmpUsuario() const;
    TMemTable tmpProdutosCons() const;
    TMemTable tmpAcougueCons() const;
    TMemTable tmpHortiCons() const;
    TMemTable tmpPadariaCons() const;

    // ---- Images: GET `url` into memory (http/https only, redirects followed, certificates
    // verified, bounded time and size). Throws ZnError on any failure, status >= 400 included.
    QByteArray DownloadBytes(const QString &url) const;

private:
    struct Snapshot;
    Snapshot snapshot() const;
    TMemTable *slotFor(const QString &grupo);
    void store(TMemTable *slot, const TMemTable &table);
    // The table queries' common steps: opens `table` and keeps it empty in `slot`, asks
    // `path` with the remembered e-mail (`emailPadrao` when none), the device code and
    // `params`, loads at most `maxLinhas` rows of the answer and keeps what was loaded, also
    // when the load stops part way.
    TMemTable queryTable(TMemTable *slot, TMemTable table, const QString &path, const QString &emailPadrao,
        const QStringList &params, qsizetype maxLinhas);
    TMemTable copyOf(const TMemTable &slot) const;

    mutable QMutex m_settingsMutex;
    QString m_documentsFolder;

    mutable QMutex m_mutex; // guards everything below
    QString m_probeUrl;
    QString m_imageBaseUrl;
    int m_receiveTimeoutMs = 20000;
    Deadlines m_deadlines;
    int m_waitMs = 1000;
    QString m_deviceId;
    TMemTable m_tmpUsuario;
    TMemTable m_tmpProdutosCons;
    TMemTable m_tmpAcougueCons;
    TMemTable m_tmpHortiCons;
    TMemTable m_tmpPadariaCons;
};

extern TFDM *FDM;
