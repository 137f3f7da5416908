/*
 * Keeps the catalogue, the invoice tables and the accounts in one SQLite database built from the
 * files of a seed directory. The constructor hashes the seed files and, when no database exists,
 * builds one under a temporary name. When the stored hash differs it reloads only the catalogue
 * tables. It then copies the invoice types, rules, CFOP and CSOSN tables into memory and prepares
 * reusable lookups. Later queries run under m_mutex, since the connection has no SQLite locking
 * and the statements are shared. The seed loaders run in an order that lets each check references
 * against keys returned earlier.
 */
#include "Store.h"

#include "Sql.h"
#include "TextUtil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zn4dev {

namespace {

    // Stored under meta key 'schema'; an existing database holding any other number is refused
    // rather than used.
    constexpr int kSchemaVersion = 1;

    // Run on every open: every statement uses IF NOT EXISTS, so rerunning it leaves existing
    // tables and their rows untouched.
    const char *const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(chave TEXT PRIMARY KEY, valor TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS perfis(
  perfil TEXT PRIMARY KEY, classe TEXT NOT NULL, icms TEXT NOT NULL, aliq_icms REAL NOT NULL,
  cst TEXT NOT NULL, reducao TEXT NOT NULL, aliq_pis TEXT NOT NULL, aliq_cofins TEXT NOT NULL,
  cst_sai TEXT NOT NULL, cst_ent TEXT NOT NULL, nat_rec TEXT NOT NULL, desc_pis_cof TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS produtos(
  barras TEXT PRIMARY KEY, chave TEXT NOT NULL, produto TEXT NOT NULL, busca TEXT NOT NULL,
  grupo TEXT NOT NULL, ncm TEXT NOT NULL, cest TEXT NOT NULL, perfil TEXT NOT NULL REFERENCES perfis(perfil),
  propria INTEGER NOT NULL, foto INTEGER NOT NULL, icone TEXT NOT NULL, cor TEXT NOT NULL,
  propaganda TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS produtos_chave ON produtos(chave);
CREATE INDEX IF NOT EXISTS produtos_grupo ON produtos(grupo, busca, barras);
CREATE TABLE IF NOT EXISTS propagandas(
  nome TEXT PRIMARY KEY, tempo INTEGER NOT NULL, titulo TEXT NOT NULL, texto TEXT NOT NULL, cor TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tipos_nota(
  ordem INTEGER PRIMARY KEY, direcao TEXT NOT NULL, regime TEXT NOT NULL, cliente TEXT NOT NULL,
  finalidade TEXT NOT NULL, nome TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS regras_nota(
  ordem INTEGER PRIMARY KEY, direcao TEXT NOT NULL, regime TEXT NOT NULL, cliente TEXT NOT NULL,
  finalidade TEXT NOT NULL, classe TEXT NOT NULL, cfop TEXT NOT NULL, cfop_propria TEXT NOT NULL,
  cst TEXT NOT NULL, aliq TEXT NOT NULL, reducao TEXT NOT NULL, icms_nota TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS csosn(cst TEXT PRIMARY KEY, csosn TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS cfops(cfop TEXT PRIMARY KEY, descricao TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS usuarios(
  email TEXT PRIMARY KEY, usuario TEXT NOT NULL, codigo TEXT NOT NULL, programa TEXT NOT NULL,
  aparelho INTEGER NOT NULL, empresa TEXT NOT NULL, ramo TEXT NOT NULL, regime TEXT NOT NULL,
  origem TEXT NOT NULL, celular TEXT NOT NULL, cep TEXT NOT NULL, propaganda INTEGER NOT NULL,
  permissoes TEXT NOT NULL, foto1 TEXT NOT NULL, foto2 TEXT NOT NULL,
  criado TEXT NOT NULL, atualizado TEXT NOT NULL);
)SQL";

    // The tables emptied and refilled when the seed changes. usuarios and meta are absent, so
    // accounts survive a reload. produtos comes before perfis because produtos references perfis;
    // with foreign keys on, deleting the profiles first would fail while products still point at
    // them.
    const char *const kCatalogueTables[]
        = { "produtos", "perfis", "propagandas", "tipos_nota", "regras_nota", "csosn", "cfops" };

    // Ends with FROM and the join, so callers append only WHERE or ORDER BY. readProduct reads the
    // 22 columns by position, so both must change together. The inner join leaves out a product
    // whose profile is missing.
    const char *const kProductColumns
        = "p.barras, p.produto, p.grupo, p.ncm, p.cest, p.perfil, p.propria, p.foto, p.icone, p.cor, "
          "p.propaganda, "
          "f.classe, f.icms, f.aliq_icms, f.cst, f.reducao, f.aliq_pis, f.aliq_cofins, f.cst_sai, f.cst_ent, "
          "f.nat_rec, f.desc_pis_cof FROM produtos p JOIN perfis f ON f.perfil = p.perfil";

    // Read by position in readAccount (0 to 14); the criado and atualizado stamps are not
    // selected.
    const char *const kAccountColumns = "email, usuario, codigo, programa, aparelho, empresa, ramo, regime, "
                                        "origem, celular, cep, propaganda, "
                                        "permissoes, foto1, foto2";

    [[noreturn]] void seedError(const QString &file, int line, const QString &what)
    {
        throw std::runtime_error(
            QStringLiteral("seed %1, line %2: %3").arg(file).arg(line).arg(what).toStdString());
    }

    // One seed CSV file after readSeedTable has checked it. header equals the expected column
    // list, so at() can find a column by name; the name must be one of those columns.
    struct SeedTable
    {
        QString file;
        QStringList header;
        QList<QStringList> rows; // rows.at(i) is on line lines.at(i)
        QList<int> lines;

        QString at(qsizetype row, const char *column) const
        {
            const qsizetype col = header.indexOf(QLatin1String(column));
            // Fields are trimmed on every read, so " 5102 " and "5102" are the same value.
            return rows.at(row).at(col).trimmed();
        }
    };

    QByteArray readSeedFile(const QString &dir, const QString &name)
    {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("cannot read seed file %1").arg(f.fileName()).toStdString());
        return f.readAll();
    }

    SeedTable readSeedTable(const QString &dir, const QString &name, const QStringList &expected)
    {
        SeedTable t;
        t.file = name;
        t.header = expected;
        const QList<QStringList> records = parseCsv(QString::fromUtf8(readSeedFile(dir, name)));
        if (records.isEmpty() || records.first() != expected)
            seedError(name, 1, QStringLiteral("header must be ") + expected.join(QLatin1Char(';')));
        for (qsizetype i = 1; i < records.size(); ++i) {
            if (records.at(i).size() != expected.size())
                seedError(name, int(i + 1),
                    QStringLiteral("expected %1 fields, found %2")
                        .arg(expected.size())
                        .arg(records.at(i).size()));
            t.rows.append(records.at(i));
            t.lines.append(int(i + 1));
        }
        return t;
    }

    // SHA-1 over the name and bytes of each file the directory listing returns, in name order.
    // Editing, renaming, adding or removing such a file changes the value and triggers a catalogue
    // reload on the next start, even for a file no loader reads.
    QString seedHash(const QString &dir)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
        for (const QString &name : names) {
            hash.addData(name.toUtf8());
            hash.addData(readSeedFile(dir, name));
        }
        return QString::fromLatin1(hash.result().toHex());
    }

    QString now()
    {
        // UTC in ISO 8601 text, used for the creation and update stamps of accounts.
        return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    }

    // Drops leading zeros but keeps the last character, so padded and unpadded forms share a key:
    // "0007891000100103" and "7891000100103" both give "7891000100103", and "000" gives "0".
    QString barcodeKey(const QString &barcode)
    {
        qsizetype i = 0;
        while (i < barcode.size() - 1 && barcode.at(i) == QLatin1Char('0'))
            ++i;
        return barcode.mid(i);
    }

    Account readAccount(const Statement &st)
    {
        Account a;
        a.email = st.text(0);
        a.usuario = st.text(1);
        a.codigo = st.text(2);
        a.programa = st.text(3);
        a.aparelho = st.integer(4);
        a.empresa = st.text(5);
        a.ramo = st.text(6);
        a.regime = st.text(7);
        a.origem = st.text(8);
        a.celular = st.text(9);
        a.cep = st.text(10);
        a.propaganda = int(st.integer(11));
        a.permissoes = st.text(12);
        a.foto1 = st.text(13);
        a.foto2 = st.text(14);
        return a;
    }

    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer waits on the busy
    // timeout at the start rather than when it first writes. The destructor rolls back unless
    // commit() succeeded, so any exception between them, including a failed COMMIT, undoes the
    // work.
    class Transaction
    {
    public:
        explicit Transaction(sqlite3 *db)
            : m_db(db)
        {
            execSql(m_db, "BEGIN IMMEDIATE");
        }
        ~Transaction()
        {
            if (!m_done)
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit()
        {
            execSql(m_db, "COMMIT");
            m_done = true;
        }

    private:
        sqlite3 *m_db;
        bool m_done = false;
    };

    // The database holds every account's password: it is readable by its owner only.
    // SQLite gives its journal the database file's mode.
    void createPrivateFile(const QString &path)
    {
        // O_EXCL fails when the path already exists, so an existing file is never taken over; mode
        // 0600 leaves the file to its owner, and the umask can only remove bits.
        const int fd
            = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error("cannot create database " + path.toStdString());
        ::close(fd);
    }

    void makePrivate(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        struct stat st
        {
        };
        // A file with no group or other permission bits is left as it is; 0644 becomes 0600. If
        // stat fails, chmod is still tried and throws when it fails too.
        if (::stat(name.constData(), &st) == 0 && (st.st_mode & 077) == 0)
            return;
        if (::chmod(name.constData(), 0600) != 0)
            throw std::runtime_error("cannot make database " + path.toStdString() + " private to its owner");
    }

    sqlite3 *openDb(const QString &path)
    {
        sqlite3 *db = nullptr;
        // NOMUTEX drops SQLite's own per-connection locking, which is why every use of the
        // connection is serialised with m_mutex.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle carrying the message even when it fails; it
            // is closed before throwing.
            std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw SqlError("cannot open database " + path.toStdString() + ": " + msg);
        }
        // Waits up to 2000 ms for a lock held by another connection before a statement fails with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 2000);
        return db;
    }

} // namespace

Store::Store(const QString &dbPath, const QString &seedDir)
    : m_seedDir(seedDir)
{
    // Computed before either path, so a new database and an existing one are compared against the
    // same value.
    const QString hash = seedHash(seedDir);
    const bool fresh = !QFileInfo::exists(dbPath);
    if (fresh) {
        // Build the whole database under a temporary name and move it into place at the end,
        // so an interrupted first start never leaves a half-seeded file behind.
        const QFileInfo info(dbPath);
        QDir().mkpath(info.absolutePath());
        // A hidden name in the target's own directory, with a random 128-bit part so concurrent
        // starts get different names; the final rename then stays within one directory.
        const QString tmp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".")
            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
        createPrivateFile(tmp);
        m_db = openDb(tmp);
        try {
            // One transaction covers the schema, every seed table and the hash, so a seed error
            // commits nothing and the temporary file is removed.
            Transaction tx(m_db);
            createSchema();
            loadSeed(true);
            // Written in the same transaction as the seed, so the hash is present only when the
            // whole seed loaded.
            Statement(m_db, "INSERT OR REPLACE INTO meta VALUES('seed', ?1)").bind(1, hash).exec();
            tx.commit();
        } catch (...) {
            sqlite3_close(m_db);
            m_db = nullptr;
            QFile::remove(tmp);
            throw;
        }
        // Closed here and reopened below under the final name, going through the same checks as
        // any existing database.
        sqlite3_close(m_db);
        m_db = nullptr;
        // QFile::rename does not overwrite an existing file, so losing a race to another process
        // shows up as a failed rename with dbPath present.
        if (!QFile::rename(tmp, dbPath)) {
            QFile::remove(tmp);
            if (!QFileInfo::exists(dbPath)) // another process may have won the race; use its file
                throw std::runtime_error("cannot move the new database to " + dbPath.toStdString());
        }
        m_seeded = true;
    }
    makePrivate(dbPath); // also a database made before its mode was set
    m_db = openDb(dbPath);
    try {
        // Foreign-key enforcement is a per-connection setting, so it is switched on at each open;
        // without it produtos.perfil is not checked.
        execSql(m_db, "PRAGMA foreign_keys = ON");
        // On an existing database this adds only missing tables; INSERT OR IGNORE keeps its stored
        // schema number, which is checked next.
        createSchema();
        Statement schema(m_db, "SELECT valor FROM meta WHERE chave = 'schema'");
        if (!schema.step() || schema.text(0).toInt() != kSchemaVersion)
            throw std::runtime_error("database " + dbPath.toStdString()
                + " was made by another version of the server; remove it to start again");
        Statement seed(m_db, "SELECT valor FROM meta WHERE chave = 'seed'");
        // A missing or different hash means the seed files changed. The catalogue tables are
        // emptied and refilled in one transaction. loadSeed(false) adds only seed accounts whose
        // e-mail is not yet present.
        if (!seed.step() || seed.text(0) != hash) {
            // the seed files changed since this database was made: reload the catalogue,
            // keep the accounts and add the seed accounts that are missing
            Transaction tx(m_db);
            for (const char *table : kCatalogueTables)
                execSql(m_db, (std::string("DELETE FROM ") + table).c_str());
            loadSeed(false);
            Statement(m_db, "INSERT OR REPLACE INTO meta VALUES('seed', ?1)").bind(1, hash).exec();
            tx.commit();
            m_seeded = true;
        }
        // Runs after any reload, so the in-memory tables match what the database now holds.
        loadMemoryTables();
        // Prepared once and reused by account(), productByBarcode() and advert() under m_mutex,
        // each resetting the statement before and after use.
        m_qAccount = std::make_unique<Statement>(
            m_db, (std::string("SELECT ") + kAccountColumns + " FROM usuarios WHERE email = ?1").c_str());
        m_qProduct = std::make_unique<Statement>(
            m_db, (std::string("SELECT ") + kProductColumns + " WHERE p.chave = ?1").c_str());
        m_qProductGroup = std::make_unique<Statement>(m_db,
            (std::string("SELECT ") + kProductColumns + " WHERE p.chave = ?1 AND p.grupo = ?2").c_str());
        m_qAdvert = std::make_unique<Statement>(
            m_db, "SELECT nome, tempo, titulo, texto, cor FROM propagandas WHERE nome = ?1");
    } catch (...) {
        // The statements are finalised before sqlite3_close, which refuses a connection with
        // statements still open; schema and seed were already destroyed by the unwinding.
        m_qAccount.reset();
        m_qProduct.reset();
        m_qProductGroup.reset();
        m_qAdvert.reset();
        sqlite3_close(m_db);
        throw;
    }
}

Store::~Store()
{
    // Statements go first, as in the constructor's failure path, so sqlite3_close can release the
    // connection.
    m_qAccount.reset();
    m_qProduct.reset();
    m_qProductGroup.reset();
    m_qAdvert.reset();
    sqlite3_close(m_db);
}

void Store::createSchema()
{
    execSql(m_db, kSchema);
    // The number is written only when meta has none, so an existing database keeps the number it
    // was made with.
    Statement(m_db, "INSERT OR IGNORE INTO meta VALUES('schema', ?1)")
        .bind(1, QString::number(kSchemaVersion))
        .exec();
}

namespace {

    // The seed's tables, one loader each, in the order their cross-references need: each
    // returns the keys the later ones check against.
    QSet<QString> loadCfops(sqlite3 *db, const QString &dir)
    {
        // Each code must have four digits; the returned set is what loadNoteRules checks its CFOP
        // columns against. A repeated code breaks the primary key and throws SqlError from exec.
        const SeedTable cfops = readSeedTable(
            dir, QStringLiteral("cfop.csv"), { QStringLiteral("cfop"), QStringLiteral("descricao") });
        QSet<QString> cfopCodes;
        Statement ins(db, "INSERT INTO cfops VALUES(?1, ?2)");
        for (qsizetype i = 0; i < cfops.rows.size(); ++i) {
            const QString code = cfops.at(i, "cfop");
            if (code.size() != 4 || !isAllDigits(code))
                seedError(cfops.file, cfops.lines.at(i), QStringLiteral("CFOP must have four digits"));
            ins.bind(1, code).bind(2, cfops.at(i, "descricao")).exec();
            // reset() also clears the bindings, so no value of one row carries into the next.
            ins.reset();
            cfopCodes.insert(code);
        }
        return cfopCodes;
    }

    void loadCsosn(sqlite3 *db, const QString &dir)
    {
        // No content checks beyond the header and field count; a repeated cst fails on the primary
        // key.
        const SeedTable csosn = readSeedTable(
            dir, QStringLiteral("csosn.csv"), { QStringLiteral("cst"), QStringLiteral("csosn") });
        Statement ins(db, "INSERT INTO csosn VALUES(?1, ?2)");
        for (qsizetype i = 0; i < csosn.rows.size(); ++i) {
            ins.bind(1, csosn.at(i, "cst")).bind(2, csosn.at(i, "csosn")).exec();
            ins.reset();
        }
    }

    QSet<QString> loadProfiles(sqlite3 *db, const QString &dir)
    {
        const QStringList profileHeader = QStringLiteral("perfil;classe;icms;aliq_icms;cst;reducao;aliq_pis;"
                                                         "aliq_cofins;cst_sai;cst_ent;nat_rec;desc_pis_cof")
                                              .split(QLatin1Char(';'));
        const SeedTable profiles = readSeedTable(dir, QStringLiteral("perfis.csv"), profileHeader);
        QSet<QString> profileNames;
        Statement ins(db, "INSERT INTO perfis VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        for (qsizetype i = 0; i < profiles.rows.size(); ++i) {
            bool ok = false;
            const double aliq = profiles.at(i, "aliq_icms").toDouble(&ok);
            if (!ok)
                seedError(profiles.file, profiles.lines.at(i), QStringLiteral("aliq_icms is not a number"));
            const QString classe = profiles.at(i, "classe");
            // The size check is needed because every string contains the empty string; with it,
            // only "T", "R", "I" or "S" pass.
            if (classe.size() != 1 || !QStringLiteral("TRIS").contains(classe))
                seedError(profiles.file, profiles.lines.at(i), QStringLiteral("classe must be T, R, I or S"));
            ins.bind(1, profiles.at(i, "perfil"))
                .bind(2, classe)
                .bind(3, profiles.at(i, "icms"))
                .bind(4, aliq);
            // Columns 5 to 12 take the names in this list's order, which is the table's column
            // order.
            int col = 5;
            for (const char *name : { "cst", "reducao", "aliq_pis", "aliq_cofins", "cst_sai", "cst_ent",
                     "nat_rec", "desc_pis_cof" })
                ins.bind(col++, profiles.at(i, name));
            ins.exec();
            ins.reset();
            profileNames.insert(profiles.at(i, "perfil"));
        }
        return profileNames;
    }

    QSet<QString> loadAdverts(sqlite3 *db, const QString &dir)
    {
        const SeedTable adverts = readSeedTable(dir, QStringLiteral("propagandas.csv"),
            QStringLiteral("nome;tempo;titulo;texto;cor").split(QLatin1Char(';')));
        QSet<QString> advertNames;
        Statement ins(db, "INSERT INTO propagandas VALUES(?1, ?2, ?3, ?4, ?5)");
        for (qsizetype i = 0; i < adverts.rows.size(); ++i) {
            bool ok = false;
            // Must parse as a whole positive number: "30" passes, while "0", "-5" and "2.5" are
            // refused.
            const int tempo = adverts.at(i, "tempo").toInt(&ok);
            if (!ok || tempo <= 0)
                seedError(adverts.file, adverts.lines.at(i),
                    QStringLiteral("tempo must be a positive number of seconds"));
            ins.bind(1, adverts.at(i, "nome")).bind(2, qint64(tempo)).bind(3, adverts.at(i, "titulo"));
            ins.bind(4, adverts.at(i, "texto")).bind(5, adverts.at(i, "cor")).exec();
            ins.reset();
            advertNames.insert(adverts.at(i, "nome"));
        }
        return advertNames;
    }

    // Throws on a product row whose barcode, group, profile or advertisement is wrong.
    void checkProduct(const SeedTable &products, qsizetype i, QSet<QString> &keys,
        const QSet<QString> &profileNames, const QSet<QString> &advertNames)
    {
        const int line = products.lines.at(i);
        const QString barras = products.at(i, "barras");
        // What counts as a right check digit is up to isValidGtin. Duplicates are compared by
        // barcodeKey, so "07891000100103" after "7891000100103" counts as a repeat.
        if (!isValidGtin(barras))
            seedError(products.file, line, QStringLiteral("barcode %1 has a wrong check digit").arg(barras));
        if (keys.contains(barcodeKey(barras)))
            seedError(products.file, line, QStringLiteral("barcode %1 appears twice").arg(barras));
        keys.insert(barcodeKey(barras));
        const QString grupo = products.at(i, "grupo");
        if (!grupo.isEmpty() && grupo != QLatin1String("A") && grupo != QLatin1String("H")
            && grupo != QLatin1String("P"))
            seedError(products.file, line, QStringLiteral("grupo must be A, H, P or empty"));
        // The profile must have been loaded from perfis.csv. An empty propaganda means none, and
        // any other value must name a loaded advertisement.
        if (!profileNames.contains(products.at(i, "perfil")))
            seedError(products.file, line, QStringLiteral("unknown perfil %1").arg(products.at(i, "perfil")));
        const QString ad = products.at(i, "propaganda");
        if (!ad.isEmpty() && !advertNames.contains(ad))
            seedError(products.file, line, QStringLiteral("unknown advertisement %1").arg(ad));
    }

    void loadProducts(
        sqlite3 *db, const QString &dir, const QSet<QString> &profileNames, const QSet<QString> &advertNames)
    {
        const QStringList productHeader
            = QStringLiteral("barras;produto;grupo;ncm;cest;perfil;propria;foto;icone;cor;propaganda")
                  .split(QLatin1Char(';'));
        const SeedTable products = readSeedTable(dir, QStringLiteral("produtos.csv"), productHeader);
        Statement ins(
            db, "INSERT INTO produtos VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
        QSet<QString> keys;
        for (qsizetype i = 0; i < products.rows.size(); ++i) {
            checkProduct(products, i, keys, profileNames, advertNames);
            const QString barras = products.at(i, "barras");
            const QString produto = products.at(i, "produto");
            // chave holds barcodeKey for lookups that ignore leading zeros; busca holds the folded
            // name for catalogue search and ordering.
            ins.bind(1, barras).bind(2, barcodeKey(barras)).bind(3, produto).bind(4, foldForSearch(produto));
            ins.bind(5, products.at(i, "grupo"))
                .bind(6, products.at(i, "ncm"))
                .bind(7, products.at(i, "cest"));
            ins.bind(8, products.at(i, "perfil"));
            // propria is 1 only for exactly "1", but foto is 1 for anything other than "0", the
            // empty field included: "sim" gives propria 0 and foto 1.
            ins.bind(9, qint64(products.at(i, "propria") == QLatin1String("1")));
            ins.bind(10, qint64(products.at(i, "foto") != QLatin1String("0")));
            ins.bind(11, products.at(i, "icone")).bind(12, products.at(i, "cor"));
            ins.bind(13, products.at(i, "propaganda"));
            ins.exec();
            ins.reset();
        }
    }

    void loadNoteTypes(sqlite3 *db, const QString &dir)
    {
        const QStringList typeHeader
            = QStringLiteral("direcao;regime;cliente;finalidade;nome").split(QLatin1Char(';'));
        const SeedTable types = readSeedTable(dir, QStringLiteral("tipos_nota.csv"), typeHeader);
        Statement ins(db, "INSERT INTO tipos_nota VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        for (qsizetype i = 0; i < types.rows.size(); ++i) {
            // ordem is the row's position in the file from 0; loadMemoryTables reads by ordem, so
            // the types keep the file's order.
            ins.bind(1, qint64(i));
            int col = 2;
            for (const QString &h : typeHeader)
                ins.bind(col++, types.rows.at(i).at(typeHeader.indexOf(h)).trimmed());
            ins.exec();
            ins.reset();
        }
    }

    void loadNoteRules(sqlite3 *db, const QString &dir, const QSet<QString> &cfopCodes)
    {
        const QStringList ruleHeader = QStringLiteral(
            "direcao;regime;cliente;finalidade;classe;cfop;cfop_propria;cst;aliq;reducao;icms_nota")
                                           .split(QLatin1Char(';'));
        const SeedTable rules = readSeedTable(dir, QStringLiteral("regras_nota.csv"), ruleHeader);
        Statement ins(
            db, "INSERT INTO regras_nota VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        for (qsizetype i = 0; i < rules.rows.size(); ++i) {
            // A non-empty cfop or cfop_propria must be a code loaded from cfop.csv; an empty one
            // names no code.
            for (const char *c : { "cfop", "cfop_propria" }) {
                const QString code = rules.at(i, c);
                if (!code.isEmpty() && !cfopCodes.contains(code))
                    seedError(rules.file, rules.lines.at(i),
                        QStringLiteral("CFOP %1 is not in cfop.csv").arg(code));
            }
            ins.bind(1, qint64(i));
            int col = 2;
            for (qsizetype c = 0; c < ruleHeader.size(); ++c)
                ins.bind(col++, rules.rows.at(i).at(c).trimmed());
            ins.exec();
            ins.reset();
        }
    }

    // Seed accounts: all of them in a new database; only the missing ones when the seed changes
    void loadAccounts(sqlite3 *db, const QString &dir, bool includeAccounts)
    {
        // A missing file throws from readSeedFile; text that does not parse gives a document that
        // is no array and is refused here.
        const QJsonDocument doc = QJsonDocument::fromJson(readSeedFile(dir, QStringLiteral("contas.json")));
        if (!doc.isArray())
            seedError(QStringLiteral("contas.json"), 1, QStringLiteral("must hold a JSON array"));
        // ?16 appears twice, so criado and atualizado get the same stamp. In a new database a
        // repeated e-mail fails on the primary key. On reload, OR IGNORE keeps every existing
        // account as it stands, even where the seed holds other values for it.
        Statement ins(db,
            includeAccounts
                ? "INSERT INTO usuarios VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?16)"
                : "INSERT OR IGNORE INTO usuarios "
                  "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?16)");
        for (const QJsonValue v : doc.array()) {
            const QJsonObject o = v.toObject();
            // Stored trimmed and in lower case, the form every lookup and update uses, so letter
            // case or surrounding blanks never make two accounts of one e-mail.
            ins.bind(1, o.value(QLatin1String("email")).toString().trimmed().toLower());
            ins.bind(2, o.value(QLatin1String("usuario")).toString());
            ins.bind(3, o.value(QLatin1String("senha")).toString());
            // Absent fields fall back to defaults: programa to this text, permissoes to "01=N",
            // aparelho and propaganda to 0, and the other texts to empty.
            ins.bind(4, o.value(QLatin1String("programa")).toString(QStringLiteral("ZN4 Tributação")));
            ins.bind(5, qint64(o.value(QLatin1String("aparelho")).toInteger()));
            int col = 6;
            for (const char *k : { "empresa", "ramo", "regime", "origem", "celular", "cep" })
                ins.bind(col++, o.value(QLatin1String(k)).toString());
            ins.bind(12, qint64(o.value(QLatin1String("propaganda")).toInteger()));
            ins.bind(13, o.value(QLatin1String("permissoes")).toString(QStringLiteral("01=N")));
            ins.bind(14, o.value(QLatin1String("foto1")).toString());
            ins.bind(15, o.value(QLatin1String("foto2")).toString());
            ins.bind(16, now());
            ins.exec();
            ins.reset();
        }
    }

} // namespace

// Loaders run in dependency order: CFOP codes before the rules that cite them, profiles and
// adverts before the products that name them. A seedError or SqlError from any of them leaves the
// caller's transaction uncommitted.
void Store::loadSeed(bool includeAccounts)
{
    const QSet<QString> cfopCodes = loadCfops(m_db, m_seedDir);
    loadCsosn(m_db, m_seedDir);
    const QSet<QString> profileNames = loadProfiles(m_db, m_seedDir);
    const QSet<QString> advertNames = loadAdverts(m_db, m_seedDir);
    loadProducts(m_db, m_seedDir, profileNames, advertNames);
    loadNoteTypes(m_db, m_seedDir);
    loadNoteRules(m_db, m_seedDir, cfopCodes);
    loadAccounts(m_db, m_seedDir, includeAccounts);
}

// Runs from the constructor, before the store serves any query, and so takes no lock.
void Store::loadMemoryTables()
{
    QList<InvoiceType> types;
    // Read by ordem, so the in-memory lists keep the seed files' row order.
    Statement t(m_db, "SELECT direcao, regime, cliente, finalidade, nome FROM tipos_nota ORDER BY ordem");
    while (t.step())
        types.append({ t.text(0), t.text(1), t.text(2), t.text(3), t.text(4) });
    QList<InvoiceRule> rules;
    Statement r(m_db,
        "SELECT direcao, regime, cliente, finalidade, classe, cfop, cfop_propria, cst, aliq, reducao, "
        "icms_nota FROM regras_nota ORDER BY ordem");
    while (r.step())
        rules.append({ r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(7),
            r.text(8), r.text(9), r.text(10) });
    m_rules.setTypes(types);
    m_rules.setRules(rules);
    Statement c(m_db, "SELECT cfop, descricao FROM cfops");
    while (c.step())
        m_cfops.insert(c.text(0), c.text(1));
    Statement s(m_db, "SELECT cst, csosn FROM csosn");
    while (s.step())
        m_csosn.insert(s.text(0), s.text(1));
}

std::optional<Account> Store::account(const QString &email) const
{
    std::lock_guard lock(m_mutex);
    // Reset first because an earlier step() that threw left the statement unreset; the reset after
    // use ends the read between calls.
    m_qAccount->reset();
    // Folded the same way as the stored keys, so any letter case or padding of the e-mail finds
    // the account.
    m_qAccount->bind(1, email.trimmed().toLower());
    std::optional<Account> a;
    if (m_qAccount->step())
        a = readAccount(*m_qAccount);
    m_qAccount->reset();
    return a;
}

bool Store::insertAccount(const Account &a, const std::function<void()> &beforeCommit)
{
    std::lock_guard lock(m_mutex);
    // With an existing e-mail, INSERT OR IGNORE changes no row, so false is returned and the
    // destructor rolls back. beforeCommit runs inside the transaction and under the lock; if it
    // throws, the new account is rolled back too.
    Transaction tx(m_db);
    Statement ins(m_db,
        "INSERT OR IGNORE INTO usuarios VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?16)");
    ins.bind(1, a.email.trimmed().toLower()).bind(2, a.usuario).bind(3, a.codigo).bind(4, a.programa);
    ins.bind(5, a.aparelho).bind(6, a.empresa).bind(7, a.ramo).bind(8, a.regime).bind(9, a.origem);
    ins.bind(10, a.celular).bind(11, a.cep).bind(12, qint64(a.propaganda)).bind(13, a.permissoes);
    ins.bind(14, a.foto1).bind(15, a.foto2).bind(16, now());
    ins.exec();
    if (sqlite3_changes(m_db) == 0)
        return false;
    if (beforeCommit)
        beforeCommit();
    tx.commit();
    return true;
}

void Store::updateAccount(const Account &a, bool changePassword)
{
    std::lock_guard lock(m_mutex);
    // codigo changes only when ?11 is 1. email is the key and is never changed, and an unknown
    // e-mail updates no row and raises no error. criado, propaganda, permissoes and the photos
    // stay as they are.
    Statement up(m_db,
        "UPDATE usuarios SET usuario = ?2, aparelho = ?3, empresa = ?4, ramo = ?5, regime = ?6, "
        "origem = ?7, celular = ?8, cep = ?9, atualizado = ?10, "
        "codigo = CASE WHEN ?11 THEN ?12 ELSE codigo END WHERE email = ?1");
    up.bind(1, a.email.trimmed().toLower()).bind(2, a.usuario).bind(3, a.aparelho).bind(4, a.empresa);
    up.bind(5, a.ramo).bind(6, a.regime).bind(7, a.origem).bind(8, a.celular).bind(9, a.cep).bind(10, now());
    up.bind(11, qint64(changePassword ? 1 : 0)).bind(12, a.codigo);
    up.exec();
}

void Store::recordDevice(const QString &email, qint64 device)
{
    std::lock_guard lock(m_mutex);
    // Changes only aparelho; an unknown e-mail matches no row.
    Statement up(m_db, "UPDATE usuarios SET aparelho = ?2 WHERE email = ?1");
    up.bind(1, email.trimmed().toLower()).bind(2, device).exec();
}

Product Store::readProduct(const Statement &st) const
{
    Product p;
    // Positions follow kProductColumns: 0 to 10 from produtos, 11 to 21 from the joined profile.
    p.barras = st.text(0);
    p.produto = st.text(1);
    p.grupo = st.text(2);
    p.ncm = st.text(3);
    p.cest = st.text(4);
    p.perfil = st.text(5);
    p.propria = st.integer(6) != 0;
    p.foto = st.integer(7) != 0;
    p.icone = st.text(8);
    p.cor = st.text(9);
    p.propaganda = st.text(10);
    Profile &f = p.profile;
    f.perfil = p.perfil;
    f.classe = st.text(11);
    f.icms = st.text(12);
    f.aliqIcms = st.real(13);
    f.cst = st.text(14);
    f.reducao = st.text(15);
    f.aliqPis = st.text(16);
    f.aliqCofins = st.text(17);
    f.cstSai = st.text(18);
    f.cstEnt = st.text(19);
    f.natRec = st.text(20);
    f.descPisCof = st.text(21);
    return p;
}

std::optional<Product> Store::productByBarcode(const QString &barcode, const QString &grupo) const
{
    // A barcode with any non-digit is turned away before the lock is taken or the database
    // touched.
    if (!isAllDigits(barcode))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // An empty grupo uses the lookup without a group condition; otherwise the product must also be
    // in that group.
    Statement &st = grupo.isEmpty() ? *m_qProduct : *m_qProductGroup;
    st.reset();
    // Looked up by the zero-stripped key, so a barcode sent with or without padding zeros finds
    // the same product.
    st.bind(1, barcodeKey(barcode));
    if (!grupo.isEmpty())
        st.bind(2, grupo);
    std::optional<Product> p;
    if (st.step())
        p = readProduct(st);
    st.reset();
    return p;
}

QList<Product> Store::catalogue(
    const QString &grupo, const QStringList &foldedWords, int page, int pageSize) const
{
    // ?1 is the group, ?2 the page size and ?3 the offset. From ?4 there is one LIKE pattern per
    // word, then one more number for the first word in the ordering: two words use ?4 and ?5, and
    // the first word is ?6. An empty grupo lists only products whose group is empty.
    std::string sql = std::string("SELECT ") + kProductColumns + " WHERE p.grupo = ?1";
    // Each word must appear somewhere in the folded name, in any order. In the ORDER BY below,
    // substr(busca, 1, length(w)) <> w is 0 for names starting with the first word and 1
    // otherwise, so those sort first.
    for (qsizetype i = 0; i < foldedWords.size(); ++i)
        sql += " AND p.busca LIKE ?" + std::to_string(i + 4) + " ESCAPE '\\'";
    // names that begin with the first word searched come first ("PÃO" lists "Pão Francês"
    // before "Mistura para Pão"); within that, by name, then barcode: a stable order for paging
    if (!foldedWords.isEmpty())
        sql += " ORDER BY substr(p.busca, 1, length(?" + std::to_string(foldedWords.size() + 4) + ")) <> ?"
            + std::to_string(foldedWords.size() + 4) + ", p.busca, p.barras LIMIT ?2 OFFSET ?3";
    else
        sql += " ORDER BY p.busca, p.barras LIMIT ?2 OFFSET ?3";
    // The SQL depends on the word count, so the statement is prepared on each call instead of
    // being kept.
    std::lock_guard lock(m_mutex);
    Statement st(m_db, sql.c_str());
    // Pages start at 1: page 3 with 20 per page gives OFFSET 40. The qint64 cast keeps the product
    // from overflowing int.
    st.bind(1, grupo).bind(2, qint64(pageSize)).bind(3, qint64(page - 1) * pageSize);
    for (qsizetype i = 0; i < foldedWords.size(); ++i) {
        QString w = foldedWords.at(i);
        // Backslash is doubled first, so the escapes added for % and _ are not doubled again. A
        // search for "50%" then matches only names containing "50%".
        w.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        st.bind(int(i + 4), QLatin1Char('%') + w + QLatin1Char('%'));
    }
    if (!foldedWords.isEmpty())
        st.bind(int(foldedWords.size() + 4), foldedWords.first());
    QList<Product> out;
    while (st.step())
        out.append(readProduct(st));
    return out;
}

QList<Product> Store::allProducts() const
{
    std::lock_guard lock(m_mutex);
    // Ordered by group, folded name and barcode, the same keys catalogue() pages by.
    Statement st(
        m_db, (std::string("SELECT ") + kProductColumns + " ORDER BY p.grupo, p.busca, p.barras").c_str());
    QList<Product> out;
    while (st.step())
        out.append(readProduct(st));
    return out;
}

std::optional<Advert> Store::advert(const QString &nome) const
{
    std::lock_guard lock(m_mutex);
    // Reset before and after use, as in account(); the name must match exactly, letter case
    // included.
    m_qAdvert->reset();
    m_qAdvert->bind(1, nome);
    std::optional<Advert> a;
    if (m_qAdvert->step())
        a = Advert { m_qAdvert->text(0), int(m_qAdvert->integer(1)), m_qAdvert->text(2), m_qAdvert->text(3),
            m_qAdvert->text(4) };
    m_qAdvert->reset();
    return a;
}

QList<Advert> Store::adverts() const
{
    std::lock_guard lock(m_mutex);
    // Ordered by name, so the list comes back in the same order each time.
    Statement st(m_db, "SELECT nome, tempo, titulo, texto, cor FROM propagandas ORDER BY nome");
    QList<Advert> out;
    while (st.step())
        out.append(Advert { st.text(0), int(st.integer(1)), st.text(2), st.text(3), st.text(4) });
    return out;
}

} // namespace zn4dev
