// Accessibility of the whole program: every control a user can click, type into or reach
// with Tab has a name that a screen reader can say, in every window (menus, choosers,
// dialogs and panels included, shown or not); and the login and lookup controls follow
// each other in the Tab order.

#include "Avisos.h"
#include "E2eSupport.h"
#include "TSlideStack.h"
#include "Tarefas.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace e2e;

namespace {

// A widget the user acts on: a button, an edit, a list, or anything that takes the
// keyboard focus or shows the pointing hand.
bool interativo(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QCalendarWidget *>(w))
        return true;
    if (qobject_cast<const QAbstractScrollArea *>(w))
        return false; // a scrolling container, named by what it holds
    return (w->focusPolicy() & Qt::TabFocus)
        || (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

// Part of a Qt control's own insides (the calendar's navigation bar). A scroll area's view
// is only a frame: what it holds is ours and is checked.
bool internoDoQt(const QWidget *w, const QWidget *janela)
{
    for (const QWidget *p = w; p && p != janela; p = p->parentWidget()) {
        if (p->objectName().startsWith(QLatin1String("qt_"))
            && p->objectName() != QLatin1String("qt_scrollarea_viewport"))
            return true;
        if (p != w && qobject_cast<const QCalendarWidget *>(p))
            return true;
    }
    return false;
}

QString caminho(const QWidget *w, const QWidget *janela)
{
    QStringList partes;
    for (const QWidget *p = w; p && p != janela; p = p->parentWidget())
        partes.prepend(
            p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return partes.join(QLatin1Char('/'));
}

// Interactive controls of `janela` that a screen reader could not name.
QStringList semNome(QWidget *janela, int *controles)
{
    QStringList faltam;
    for (QWidget *c : janela->findChildren<QWidget *>()) {
        if (!interativo(c) || internoDoQt(c, janela))
            continue;
        ++*controles;
        QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(c);
        const QString falado = ai ? ai->text(QAccessible::Name).trimmed() : QString();
        if (falado.isEmpty())
            faltam << caminho(c, janela) + QStringLiteral(" (")
                    + QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(')');
    }
    return faltam;
}

} // namespace

class TstE2eAcessibilidade : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Program m_program;
    std::unique_ptr<ScriptedServer> m_rede; // answers the probe; nothing else is asked here

    QWidget *janela(const QString &nome) const
    {
        if (nome == QLatin1String("Frm_inicio"))
            return Frm_inicio;
        if (nome == QLatin1String("Frm_edicao"))
            return Frm_edicao;
        if (nome == QLatin1String("Frm_tributacao"))
            return Frm_tributacao;
        if (nome == QLatin1String("Frm_produtos"))
            return Frm_produtos;
        return nullptr;
    }

    QLabel m_alvo; // the label the field editor edits

    // Brings up one form as the user reaches it and gives it the keyboard.
    void abreForma(const QString &forma, QWidget *&janela)
    {
        janela = nullptr;
        if (forma == QLatin1String("login") || forma.startsWith(QLatin1String("conta"))) {
            QTRY_COMPARE_WITH_TIMEOUT(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha), 15000);
            if (forma == QLatin1String("conta"))
                Frm_inicio->Lbl_tab2_criarcontaClick();
            if (forma != QLatin1String("login"))
                QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabConfiguracoes));
            janela = Frm_inicio;
            return;
        }
        if (forma.startsWith(QLatin1String("edicao"))) {
            if (forma == QLatin1String("edicao-data"))
                Frm_edicao->Editar(&m_alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(), QString(),
                    false, QStringLiteral("99"), {});
            else
                Frm_edicao->Editar(&m_alvo, TTipoCampo::Edit, QStringLiteral("Nome"),
                    QStringLiteral("Informe o Nome"), QString(), false, QStringLiteral("M40"), {});
            QTRY_VERIFY(Frm_edicao->isVisible());
            Frm_edicao->activateWindow();
            janela = Frm_edicao;
            return;
        }
        if (!Frm_tributacao)
            TPrograma::Cria_Janelas_Ocultas();
        Frm_tributacao->show();
        if (forma == QLatin1String("consulta-nota"))
            Frm_tributacao->tabControl()->setCurrentIndex(5, false);
        else if (forma == QLatin1String("consulta-mais"))
            Frm_tributacao->tabControl()->setCurrentIndex(4, false);
        janela = Frm_tributacao;
    }

    void fechaForma(const QString &forma)
    {
        if (forma.startsWith(QLatin1String("conta")))
            Frm_inicio->Sbt_tab2_configuracoesClick(find(Frm_inicio, QStringLiteral("Sbt_tab3_voltar")));
        else if (forma == QLatin1String("edicao-texto")) // the last opening of the editor
            Frm_edicao->hide();
        else if (forma.startsWith(QLatin1String("consulta")))
            Frm_tributacao->close();
    }

private slots:
    void init() { falhaEmAviso(); }
    void initTestCase()
    {
        TAnimations::setEnabled(false);
        m_rede = std::make_unique<ScriptedServer>();
        m_program.create(m_dir.path(), m_rede->port(), m_rede->baseUrl());
        Frm_inicio->show();
        // The start screen builds its login and account tabs once its first frame is up.
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), 15000);
    }

    void cleanupTestCase()
    {
        // The start screen's first refresh and version query end before the windows go.
        QTRY_VERIFY_WITH_TIMEOUT(!Frm_inicio->ocupado(), 15000);
        QVERIFY(esperaTarefas(15000));
        m_program.destroy();
    }

    void nomesAcessiveis_data()
    {
        QTest::addColumn<QString>("nome");
        for (const char *n : { "Frm_inicio", "Frm_edicao", "Frm_tributacao", "Frm_produtos" })
            QTest::newRow(n) << QString::fromLatin1(n);
    }

    void nomesAcessiveis()
    {
        QFETCH(QString, nome);
        QWidget *w = janela(nome);
        QVERIFY(w);
        int controles = 0;
        const QStringList faltam = semNome(w, &controles);
        QVERIFY2(controles > 0, "no interactive control found: the walk is broken");
        qInfo("%s: %d interactive controls", qPrintable(nome), controles);
        QVERIFY2(faltam.isEmpty(),
            qPrintable(QStringLiteral("controls without an accessible name:\n  ")
                + faltam.join(QStringLiteral("\n  "))));
    }

    // The walk itself finds a nameless button and a nameless focusable picture, and passes
    // a named one.
    void varreduraAchaOsSemNome()
    {
        QWidget janela;
        auto *semTexto = new QPushButton(&janela);
        semTexto->setObjectName(QStringLiteral("semTexto"));
        auto *figura = new QWidget(&janela);
        figura->setObjectName(QStringLiteral("figura"));
        figura->setFocusPolicy(Qt::TabFocus);
        auto *nomeado = new QPushButton(QStringLiteral("OK"), &janela);
        nomeado->setObjectName(QStringLiteral("nomeado"));
        int controles = 0;
        const QStringList faltam = semNome(&janela, &controles);
        QCOMPARE(controles, 3);
        QCOMPARE(faltam.size(), 2);
        QVERIFY(faltam.at(0).startsWith(QLatin1String("semTexto"))
            || faltam.at(1).startsWith(QLatin1String("semTexto")));
        QVERIFY(faltam.at(0).startsWith(QLatin1String("figura"))
            || faltam.at(1).startsWith(QLatin1String("figura")));
    }

    // Tab goes from the e-mail to the password to "ACESSAR"; on the consultation window
    // from the barcode field to "Buscar".
    void ordemDoTab()
    {
        auto *usuario = find<QLineEdit>(Frm_inicio, QStringLiteral("Edt_tab2_usuario"));
        auto *senha = find<QLineEdit>(Frm_inicio, QStringLiteral("Edt_tab2_senha"));
        auto *acessar = find<QPushButton>(Frm_inicio, QStringLiteral("Sbt_tab2_acessar"));
        QTRY_COMPARE(Frm_inicio->tabAtual(), int(TFrm_inicio::TabSenha));
        Frm_inicio->activateWindow();
        QTRY_VERIFY(Frm_inicio->isActiveWindow());
        usuario->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), usuario);
        QTest::keyClick(usuario, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), senha);
        QTest::keyClick(senha, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), acessar);

        Frm_tributacao->show();
        Frm_tributacao->activateWindow();
        QTRY_VERIFY(Frm_tributacao->isActiveWindow());
        auto *busca = find<QLineEdit>(Frm_tributacao, QStringLiteral("Edt_pro_buscar"));
        QTRY_COMPARE(QApplication::focusWidget(), busca);
        QTest::keyClick(busca, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find(Frm_tributacao, QStringLiteral("Sbt_pro_buscar")));
        Frm_tributacao->close();
    }

    // Tab visits a form's controls in reading order: down the form, left to right along a
    // line, then back to the top once. Checked by pressing Tab in the real window.
    void ordemDeLeitura_data()
    {
        QTest::addColumn<QString>("forma");
        for (const char *f : { "login", "conta", "edicao-data", "edicao-texto", "consulta-produto",
                 "consulta-nota", "consulta-mais" })
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void ordemDeLeitura()
    {
        QFETCH(QString, forma);
        QWidget *janela = nullptr;
        abreForma(forma, janela);
        QVERIFY(janela);
        QVERIFY(QTest::qWaitFor([janela] {
            janela->activateWindow();
            return janela->isActiveWindow();
        }));
        QTRY_VERIFY(QApplication::focusWidget());
        QList<QWidget *> visitados;
        QStringList nomes;
        for (int i = 0; i < 120; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            if (visitados.contains(f))
                break;
            visitados << f;
            nomes << caminho(f, janela);
        }
        QVERIFY2(visitados.size() > 2, qPrintable(nomes.join(QStringLiteral("\n  "))));
        // One return to the top per round; everything else goes down or right.
        int voltas = 0;
        auto centro = [janela](QWidget *w) { return w->mapTo(janela, w->rect().center()); };
        for (qsizetype i = 1; i <= visitados.size(); ++i) {
            const QPoint a = centro(visitados.at(i - 1));
            const QPoint b = centro(visitados.at(i % visitados.size()));
            const bool mesmaLinha = qAbs(a.y() - b.y()) <= 12;
            const bool adiante = mesmaLinha ? b.x() > a.x() : b.y() > a.y();
            if (!adiante)
                ++voltas;
        }
        if (voltas > 1)
            qInfo(
                "Tab order of %s:\n  %s", qPrintable(forma), qPrintable(nomes.join(QStringLiteral("\n  "))));
        QVERIFY2(voltas <= 1, "Tab leaves the reading order (the order is above)");
        fechaForma(forma);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TstE2eAcessibilidade t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_e2e_acessibilidade.moc"
