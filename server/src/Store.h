// The server's SQLite database: created from the seed files when missing, catalogue tables
// reloaded when the seed files change (accounts are kept), and every query the routes need.
// One connection guarded by one mutex; statements are prepared once.
#pragma once

#include "InvoiceRules.h"
#include "Model.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

namespace zn4dev {

class Statement;

class Store
{
public:
    // seedDir: folder holding the seed files (the copy compiled into the program by default)
    explicit Store(const QString &dbPath, const QString &seedDir = QStringLiteral(":/zn4dev/data"));
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    std::optional<Account> account(const QString &email) const;
    // Inserts a new account; `beforeCommit` runs inside the transaction (the welcome mail) and
    // rolls the insert back when it throws. False when the e-mail already has an account.
    bool insertAccount(const Account &a, const std::function<void()> &beforeCommit);
    void updateAccount(const Account &a, bool changePassword);
    void recordDevice(const QString &email, qint64 device);

    // key: barcode digits; grupo: catalogue letter, or empty for any product
    std::optional<Product> productByBarcode(const QString &barcode, const QString &grupo) const;
    QList<Product> catalogue(
        const QString &grupo, const QStringList &foldedWords, int page, int pageSize) const;
    QList<Product> allProducts() const;
    std::optional<Advert> advert(const QString &nome) const;
    QList<Advert> adverts() const;

    const InvoiceRules &invoiceRules() const { return m_rules; }
    QString cfopDescription(const QString &cfop) const { return m_cfops.value(cfop); }
    QString csosnFor(const QString &cst) const { return m_csosn.value(cst); }
    const QHash<QString, QString> &cfops() const { return m_cfops; }

    // true when the last open created the database or reloaded the catalogue
    bool seeded() const { return m_seeded; }

private:
    void createSchema();
    void loadSeed(bool includeCatalogue);
    void loadMemoryTables();
    Product readProduct(const Statement &st) const;

    sqlite3 *m_db = nullptr;
    QString m_seedDir;
    mutable std::mutex m_mutex;
    InvoiceRules m_rules;
    QHash<QString, QString> m_cfops;
    QHash<QString, QString> m_csosn;
    bool m_seeded = false;
    std::unique_ptr<Statement> m_qAccount, m_qProduct, m_qProductGroup, m_qAdvert;
};

} // namespace zn4dev
