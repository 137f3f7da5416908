/*
 * Tests the field editor form TFrm_edicao, one instance of which is created in initTestCase and
 * reused by every test, so each opening must reset whatever an earlier one left behind. Each test
 * opens it with Editar, passing a target, a field kind, a title, a placeholder or product text, a
 * default, a required flag, a tamMax string and a callback. The test then drives the form's
 * controls, found by object name, and checks the displays, the target's text, the callback count
 * and whether the form is visible. init gives each test a fresh target reading "antes", and
 * cleanup hides the form and deletes that target.
 */
#include "Avisos.h"
#include "TAnimations.h"
#include "TClickLabel.h"
#include "TFancyDialog.h"
#include "edicao/TFrm_edicao.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <cmath>

// The field editor: every kind, confirm, back, required values, the keypad's cash-register
// entry with its calculator line, and the calendar's month and year strip.
class TstEdicao : public QObject
{
    Q_OBJECT

private:
    // The single form shared by all slots. Because it is never recreated, tests such as
    // limparEmModoQuantidade and dataSemPadraoMostraHoje check that state from a previous opening
    // does not leak into the next.
    TFrm_edicao *ed = nullptr;
    // Target label that Editar writes into. It starts as "antes" in every test, so reading "antes"
    // afterwards proves nothing was written.
    QLabel *alvo = nullptr;
    // Number of times the callback from contar ran since init.
    int chamadas = 0;
    // Object the callback last received, which should be the target passed to Editar.
    QObject *ultimoSender = nullptr;

    // Finds a child of the form by object name. A missing control ends the whole run through
    // qFatal instead of failing one test, so renaming a control in the form means renaming it here
    // too.
    template <typename T> T *filho(const char *nome) const
    {
        auto *w = ed->findChild<T *>(QString::fromLatin1(nome));
        if (!w)
            qFatal("control %s not found", nome);
        return w;
    }
    // Builds the callback passed to Editar. Each run increments chamadas and records the sender.
    // Tests that pass {} instead give the form no callback and never read these counters.
    TExecuteOnClose contar()
    {
        return [this](QObject *s) {
            ++chamadas;
            ultimoSender = s;
        };
    }
    // Clicks a named control with the left button. It goes through filho, so a wrong name aborts
    // the run.
    void clicar(const char *nome) { QTest::mouseClick(filho<QWidget>(nome), Qt::LeftButton); }
    // Keypad keys are named "lbl_tecla" plus the key's label, for example "lbl_tecla00" for the
    // double-zero key. This lookup is not checked by filho.
    void clicarTecla(const QString &k)
    {
        QTest::mouseClick(ed->findChild<QWidget *>(QStringLiteral("lbl_tecla") + k), Qt::LeftButton);
    }
    // Text of the keypad's main display.
    QString valor() const { return filho<QLabel>("lbl_valor")->text(); }
    // Left message under the display, which holds the other factor in marker modes.
    QString msg1() const { return filho<QLabel>("Lbl_msg1")->text(); }
    // Right message under the display, which holds the default bar or the computed result.
    QString msg2() const { return filho<QLabel>("Lbl_msg2")->text(); }

private slots:
    // The Brazilian Portuguese locale makes every expected value use a decimal comma, as in
    // "0,00". Turning animations off lets the visibility checks run right after a click. The
    // global Frm_edicao is pointed at the instance.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        TAnimations::setEnabled(false);
        ed = new TFrm_edicao;
        Frm_edicao = ed;
    }
    void cleanupTestCase()
    {
        // Deleting the form is expected to reset the global Frm_edicao to null, which the next
        // line checks.
        delete ed;
        QVERIFY(!Frm_edicao);
    }
    void init()
    {
        // Runs before every test, so each one starts with a fresh target and zeroed counters.
        falhaEmAviso();
        alvo = new QLabel(QStringLiteral("antes"));
        chamadas = 0;
        ultimoSender = nullptr;
    }
    void cleanup()
    {
        // Hides the form so that the next test's visibility checks start from a closed form.
        ed->hide();
        delete alvo;
        alvo = nullptr;
    }

    // Declared first, so it runs before any opening and the form is still hidden at its default
    // size.
    void janela()
    {
        QCOMPARE(ed->windowTitle(), QStringLiteral("Edição"));
        QCOMPARE(ed->size(), QSize(400, 670));
        QVERIFY(!ed->isVisible());
    }

    // The tamMax string encodes case and length. A leading "M" forces upper case, "m" forces lower
    // case, and a bare number keeps the text as typed; the number is the maximum length. For
    // example, "M3" with "abcdef" typed gives "ABC".
    void texto_tamMax_data()
    {
        QTest::addColumn<QString>("tamMax");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("maximo");
        QTest::newRow("M40 upper case") << "M40"
                                        << "Ana Souza"
                                        << "ANA SOUZA" << 40;
        QTest::newRow("m100 lower case") << "m100"
                                         << "Ana@Mail.COM"
                                         << "ana@mail.com" << 100;
        QTest::newRow("20 as typed") << "20"
                                     << "(11) Ab"
                                     << "(11) Ab" << 20;
        QTest::newRow("M3 cuts at 3") << "M3"
                                      << "abcdef"
                                      << "ABC" << 3;
    }
    void texto_tamMax()
    {
        QFETCH(QString, tamMax);
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        QFETCH(int, maximo);
        // Opens a text field, which should show the text layout and keep the password one hidden.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Edit, QStringLiteral("Nome"), QStringLiteral("Informe o Nome"),
            QString(), false, tamMax, contar()));
        QVERIFY(ed->isVisible());
        QVERIFY(filho<QWidget>("Lyt_texto")->isVisible());
        QVERIFY(!filho<QWidget>("Lyt_senha")->isVisible());
        auto *edt = filho<QLineEdit>("Edt_texto");
        QCOMPARE(edt->maxLength(), maximo);
        QCOMPARE(edt->placeholderText(), QStringLiteral("Informe o Nome"));
        QCOMPARE(filho<QLabel>("Lbl_titulo")->text(), QStringLiteral("Nome"));
        QTest::keyClicks(edt, digitado);
        QCOMPARE(edt->text(), esperado);
        // Confirming writes the edited text, runs the callback once with the target as sender, and
        // hides the form.
        clicar("Sbt_salvar");
        QCOMPARE(alvo->text(), esperado);
        QCOMPARE(chamadas, 1);
        QCOMPARE(ultimoSender, alvo);
        QVERIFY(!ed->isVisible());
    }

    // Rows for which Editar must return false. A password takes no case letter, a memo needs a
    // length, a money default must parse and fit the display, and a date must be written
    // year-month-day and must exist.
    void aberturasRecusadas_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("tamMax");
        QTest::newRow("edit length not a number") << int(TTipoCampo::Edit) << ""
                                                  << "Mxx";
        QTest::newRow("password with a case letter") << int(TTipoCampo::Senha) << ""
                                                     << "M20";
        QTest::newRow("memo empty length") << int(TTipoCampo::Memo) << ""
                                           << "";
        QTest::newRow("money default not a number") << int(TTipoCampo::Moeda) << "doze"
                                                    << "";
        QTest::newRow("money default longer than the display") << int(TTipoCampo::Moeda) << "12345678901234,5"
                                                               << "";
        QTest::newRow("date that does not exist") << int(TTipoCampo::Data) << "2023-02-30"
                                                  << "99";
        QTest::newRow("date in another form") << int(TTipoCampo::Data) << "05/03/2023"
                                              << "99";
    }
    void aberturasRecusadas()
    {
        QFETCH(int, tipo);
        QFETCH(QString, padrao);
        QFETCH(QString, tamMax);
        // A refused opening leaves the form hidden and the target untouched.
        QVERIFY(!ed->Editar(
            alvo, TTipoCampo(tipo), QStringLiteral("T"), QString(), padrao, false, tamMax, contar()));
        QVERIFY(!ed->isVisible());
        QCOMPARE(alvo->text(), QStringLiteral("antes"));
    }

    void senhaEMemo()
    {
        QVERIFY(
            ed->Editar(alvo, TTipoCampo::Senha, QStringLiteral("Senha"), QStringLiteral("Informe a Senha"),
                QStringLiteral("abc123"), false, QStringLiteral("20"), contar()));
        auto *senha = filho<QLineEdit>("Edt_senha");
        QVERIFY(senha->isVisible());
        QCOMPARE(senha->echoMode(), QLineEdit::Password);
        QCOMPARE(senha->text(), QStringLiteral("abc123"));
        QCOMPARE(senha->maxLength(), 20);
        // Enter confirms, like the confirm button.
        QTest::keyClick(senha, Qt::Key_Return);
        QCOMPARE(alvo->text(), QStringLiteral("abc123"));
        QCOMPARE(chamadas, 1);

        // The memo is opened with a length of 8, so "linha" plus " longa demais" is cut to its
        // first eight characters, "linha lo". It has no callback.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Memo, QStringLiteral("Obs"), QString(), QStringLiteral("linha"),
            false, QStringLiteral("8"), {}));
        auto *memo = filho<QPlainTextEdit>("Edt_memo");
        QVERIFY(memo->isVisible());
        QTest::keyClicks(memo, QStringLiteral(" longa demais"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("linha lo"));
        clicar("Sbt_salvar");
        QCOMPARE(alvo->text(), QStringLiteral("linha lo"));
    }

    // Both the back button and closing the window discard the edited "novo": nothing is written
    // and the callback does not run.
    void voltarEFecharNaoChamam()
    {
        QVERIFY(ed->Editar(alvo, TTipoCampo::Edit, QStringLiteral("Nome"), QString(), QStringLiteral("velho"),
            false, QStringLiteral("20"), contar()));
        filho<QLineEdit>("Edt_texto")->setText(QStringLiteral("novo"));
        clicar("Sbt_voltar");
        QVERIFY(!ed->isVisible());
        QCOMPARE(alvo->text(), QStringLiteral("antes"));
        QCOMPARE(chamadas, 0);

        QVERIFY(ed->Editar(alvo, TTipoCampo::Edit, QStringLiteral("Nome"), QString(), QStringLiteral("velho"),
            false, QStringLiteral("20"), contar()));
        filho<QLineEdit>("Edt_texto")->setText(QStringLiteral("novo"));
        ed->close();
        QVERIFY(!ed->isVisible());
        QCOMPARE(alvo->text(), QStringLiteral("antes"));
        QCOMPARE(chamadas, 0);
    }

    void obrigatorio()
    {
        // Required and empty: confirming shows an information dialog, keeps the form open, and
        // writes nothing.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Edit, QStringLiteral("Nome"), QString(), QString(), true,
            QStringLiteral("20"), contar()));
        clicar("Sbt_salvar");
        QVERIFY(ed->isVisible());
        QVERIFY(ed->fancyDialog()->isShown());
        QCOMPARE(ed->fancyDialog()->titulo(), QStringLiteral("Informação"));
        QCOMPARE(ed->fancyDialog()->mensagem(), QStringLiteral("Esse campo e obrigatório."));
        QCOMPARE(ed->fancyDialog()->icon(), TIconDialog::Info);
        QCOMPARE(chamadas, 0);
        QCOMPARE(alvo->text(), QStringLiteral("antes"));
        // RectBtn1 is the dialog's button. QTRY_VERIFY waits because the dialog may close only
        // after further events.
        QTest::mouseClick(ed->findChild<QWidget *>(QStringLiteral("RectBtn1")), Qt::LeftButton);
        QTRY_VERIFY(!ed->fancyDialog()->isShown());

        // Not required: an empty value is written and the callback runs.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Edit, QStringLiteral("Nome"), QString(), QString(), false,
            QStringLiteral("20"), contar()));
        clicar("Sbt_salvar");
        QCOMPARE(alvo->text(), QString());
        QCOMPARE(chamadas, 1);
        QVERIFY(!ed->isVisible());
    }

    // When the target is not a QLabel, confirming still runs the callback with that object as
    // sender.
    void confirmarSemRotuloSoChama()
    {
        QObject outro;
        outro.setObjectName(QStringLiteral("nao-e-rotulo"));
        QVERIFY(ed->Editar(&outro, TTipoCampo::Edit, QStringLiteral("X"), QString(), QStringLiteral("v"),
            false, QStringLiteral("5"), contar()));
        clicar("Sbt_salvar");
        QCOMPARE(chamadas, 1);
        QCOMPARE(ultimoSender, &outro);
    }

    // ---- keypad ----

    void teclado_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("padrao");
        // A single cell can hold more than one digit, so "00" is sent as the double-zero key.
        QTest::addColumn<QStringList>("teclas"); // "<" is backspace, "C" is clear
        QTest::addColumn<QStringList>("visor"); // after opening, then after each key
        // Money fills from the right like a cash register: each digit shifts the cents left,
        // giving 0,00 then 0,01, 0,12 and 1,25.
        QTest::newRow("money fills from the right")
            << int(TTipoCampo::Moeda) << "0" << QStringList { "1", "2", "5" }
            << QStringList { "0,00", "0,01", "0,12", "1,25" };
        // The first key replaces the default rather than extending it, so 12,50 followed by 7
        // gives 0,07, and backspace then drops that digit.
        QTest::newRow("money: first key replaces the default, backspace")
            << int(TTipoCampo::Moeda) << "12,50" << QStringList { "7", "<" }
            << QStringList { "12,50", "0,07", "0,00" };
        QTest::newRow("whole number backspace to zero")
            << int(TTipoCampo::Inteiro) << "5" << QStringList { "<" } << QStringList { "5", "0" };
        // "00" appends two zeros, so 3 becomes 300, and backspace removes one digit to give 30.
        QTest::newRow("whole number keys and 00")
            << int(TTipoCampo::Inteiro) << "9" << QStringList { "3", "00", "<" }
            << QStringList { "9", "3", "300", "30" };
        // Valor keeps three decimals, so the default 1,5 shows as 1,500, and typing 1, 2, 5, 0
        // then gives 1,250.
        QTest::newRow("three decimals")
            << int(TTipoCampo::Valor) << "1,5" << QStringList { "1", "2", "5", "0" }
            << QStringList { "1,500", "0,001", "0,012", "0,125", "1,250" };
        QTest::newRow("clear keeps entering")
            << int(TTipoCampo::Moeda) << "3" << QStringList { "4", "C", "9" }
            << QStringList { "3,00", "0,04", "0,00", "0,09" };
        // Large amounts show no thousands separator: 1234,50 opens, and six keys build 1234,56.
        QTest::newRow("no grouping of thousands")
            << int(TTipoCampo::Moeda) << "1234,5" << QStringList { "1", "2", "3", "4", "5", "6" }
            << QStringList { "1234,50", "0,01", "0,12", "1,23", "12,34", "123,45", "1234,56" };
        // -0,001 rounds to 0,00 and is shown without a minus sign, both at opening and after a
        // backspace.
        QTest::newRow("a negative default that rounds to zero shows no sign")
            << int(TTipoCampo::Moeda) << "-0,001" << QStringList { "<" } << QStringList { "0,00", "0,00" };
        // Past fifteen digits a key is ignored: the display never shows digits nobody typed.
        QStringList noves(17, QStringLiteral("9"));
        // Expected money displays for seventeen nines. At i=1 the display is "0,09", at i=2
        // "0,99", at i=3 "9,99", and at i=15 it is thirteen nines followed by ",99".
        QStringList cheio { QStringLiteral("0,00") };
        for (int i = 1; i <= 15; ++i)
            cheio << (i < 3
                    ? QStringLiteral("0,") + QString(2 - i, QLatin1Char('0')) + QString(i, QLatin1Char('9'))
                    : QString(i - 2, QLatin1Char('9')) + QStringLiteral(",99"));
        // The sixteenth and seventeenth keys are ignored, so the display repeats the fifteen-digit
        // value.
        cheio << cheio.last() << cheio.last();
        QTest::newRow("money stops at fifteen digits") << int(TTipoCampo::Moeda) << "0" << noves << cheio;
        // For the whole-number case, the first key replaces the opening "0" (mid(1) drops it only
        // while visor holds one entry). Each later key appends, building "12345678901234" from
        // fourteen digits.
        QStringList teclas, visor { QStringLiteral("0") };
        for (const QChar c : QStringLiteral("12345678901234")) {
            teclas << QString(c);
            visor << visor.last().mid(visor.size() == 1 ? 1 : 0) + c;
        }
        // At fourteen digits, "00" would make sixteen, so it adds nothing, not even one zero. "5"
        // then reaches fifteen digits, backspace returns to fourteen, and "6" fills the fifteenth.
        teclas << QStringLiteral("00") << QStringLiteral("5") << QStringLiteral("<") << QStringLiteral("6");
        visor << QStringLiteral("12345678901234") << QStringLiteral("123456789012345")
              << QStringLiteral("12345678901234") << QStringLiteral("123456789012346");
        QTest::newRow("whole number stops at fifteen digits, 00 included")
            << int(TTipoCampo::Inteiro) << "0" << teclas << visor;
    }
    // The placeholder argument becomes the product label, and with no marker the right message
    // shows the default bar while the left stays empty. After each key the display must match the
    // next expected entry, and confirming writes the last one.
    void teclado()
    {
        QFETCH(int, tipo);
        QFETCH(QString, padrao);
        QFETCH(QStringList, teclas);
        QFETCH(QStringList, visor);
        QVERIFY(ed->Editar(alvo, TTipoCampo(tipo), QStringLiteral("Valor"), QStringLiteral("Produto X"),
            padrao, false, QString(), contar()));
        QVERIFY(filho<QWidget>("Lyt_valor")->isVisible());
        QCOMPARE(filho<QLabel>("lbl_Produto")->text(), QStringLiteral("Produto X"));
        QCOMPARE(msg2(), QStringLiteral("ZN4 - Corvale"));
        QCOMPARE(msg1(), QString());
        QCOMPARE(valor(), visor[0]);
        for (int i = 0; i < teclas.size(); ++i) {
            if (teclas[i] == QLatin1String("<"))
                clicar("img_backspace");
            else if (teclas[i] == QLatin1String("C"))
                clicar("img_limpar");
            else
                clicarTecla(teclas[i]);
            QCOMPARE(valor(), visor[i + 1]);
        }
        clicar("Sbt_salvar");
        QCOMPARE(alvo->text(), visor.last());
        QCOMPARE(chamadas, 1);
    }

    // Physical keys sent to the form act like the keypad: 4 then 2 gives 0,42, and backspace gives
    // 0,04. Return confirms and closes.
    void tecladoFisico()
    {
        QVERIFY(ed->Editar(alvo, TTipoCampo::Moeda, QStringLiteral("Valor"), QString(), QStringLiteral("0"),
            false, QString(), {}));
        QTest::keyClick(ed, Qt::Key_4);
        QTest::keyClick(ed, Qt::Key_2);
        QCOMPARE(valor(), QStringLiteral("0,42"));
        QTest::keyClick(ed, Qt::Key_Backspace);
        QCOMPARE(valor(), QStringLiteral("0,04"));
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(alvo->text(), QStringLiteral("0,04"));
        QVERIFY(!ed->isVisible());
    }

    // The title's first character selects a mode. "*" enters a quantity and tamMax carries the
    // price, so total = quantity × price. "$" enters a price and tamMax carries the quantity. "@"
    // enters a total and the price is total ÷ quantity.
    void marcadores_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("tamMax");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<QString>("visor0");
        QTest::addColumn<QString>("esquerda");
        QTest::addColumn<QString>("direita0");
        QTest::addColumn<QString>("tecla");
        QTest::addColumn<QString>("visor1");
        QTest::addColumn<QString>("direita1");
        // Quantity 1 at R$ 2,50 totals 2,50, and typing 4 replaces the 1, so 4 × 2,50 = 10,00.
        QTest::newRow("* quantity times price") << int(TTipoCampo::Inteiro) << "*Quantidade"
                                                << "R$ 2,50"
                                                << "1"
                                                << "1"
                                                << "Preço: R$ 2,50"
                                                << "Total: R$ 2,50"
                                                << "4"
                                                << "4"
                                                << "Total: R$ 10,00";
        // Price 2,00 × 3 = 6,00, and typing 5 makes the price 0,05, so the total is 0,15.
        QTest::newRow("$ price times quantity") << int(TTipoCampo::Moeda) << "$Preço"
                                                << "3"
                                                << "2"
                                                << "2,00"
                                                << "Quantidade: 3"
                                                << "Total: R$ 6,00"
                                                << "5"
                                                << "0,05"
                                                << "Total: R$ 0,15";
        // Total 10,00 over 4 gives 2,50, and typing 8 makes the total 0,08, so 0,08 ÷ 4 = 0,02.
        QTest::newRow("@ total over quantity") << int(TTipoCampo::Moeda) << "@Total"
                                               << "4"
                                               << "10"
                                               << "10,00"
                                               << "Quantidade: 4"
                                               << "Preço: R$ 2,50"
                                               << "8"
                                               << "0,08"
                                               << "Preco: R$ 0,02";
        // A price written with a thousands dot is read as 1000, so 2 × 1.000,00 = 2.000,00, and
        // the result is grouped as well.
        QTest::newRow("* thousands in the price") << int(TTipoCampo::Inteiro) << "*Qtd"
                                                  << "R$ 1.000,00"
                                                  << "2"
                                                  << "2"
                                                  << "Preço: R$ 1.000,00"
                                                  << "Total: R$ 2.000,00"
                                                  << "3"
                                                  << "3"
                                                  << "Total: R$ 3.000,00";
        // With quantity 0 the division is not shown; the price reads 0,00.
        QTest::newRow("@ zero quantity shows zero, not infinity") << int(TTipoCampo::Moeda) << "@Total"
                                                                  << "0"
                                                                  << "10"
                                                                  << "10,00"
                                                                  << "Quantidade: 0"
                                                                  << "Preço: R$ 0,00"
                                                                  << "5"
                                                                  << "0,05"
                                                                  << "Preco: R$ 0,00";
        // A price that does not parse to a finite number is shown as given on the left but counts
        // as zero in every total.
        QTest::newRow("* a price that is not a finite number counts as zero")
            << int(TTipoCampo::Inteiro) << "*Qtd"
            << "nan"
            << "2"
            << "2"
            << "Preço: nan"
            << "Total: R$ 0,00"
            << "3"
            << "3"
            << "Total: R$ 0,00";
    }
    void marcadores()
    {
        QFETCH(int, tipo);
        QFETCH(QString, titulo);
        QFETCH(QString, tamMax);
        QFETCH(QString, padrao);
        QFETCH(QString, visor0);
        QFETCH(QString, esquerda);
        QFETCH(QString, direita0);
        QFETCH(QString, tecla);
        QFETCH(QString, visor1);
        QFETCH(QString, direita1);
        QVERIFY(ed->Editar(
            alvo, TTipoCampo(tipo), titulo, QStringLiteral("Arroz 5kg"), padrao, false, tamMax, {}));
        // The title is shown without its marker character.
        QCOMPARE(filho<QLabel>("Lbl_titulo")->text(), titulo.mid(1));
        QCOMPARE(valor(), visor0);
        QCOMPARE(msg1(), esquerda);
        QCOMPARE(msg2(), direita0);
        // The value stored on the left message must be finite in every row, including the
        // zero-quantity and "nan" cases.
        QVERIFY(std::isfinite(filho<QLabel>("Lbl_msg1")->property("TagFloat").toDouble()));
        clicarTecla(tecla);
        QCOMPARE(valor(), visor1);
        QCOMPARE(msg2(), direita1);
    }

    // In "*" mode, clear resets the display to 0 and the right message to a zero amount.
    void limparEmModoQuantidade()
    {
        QVERIFY(ed->Editar(alvo, TTipoCampo::Inteiro, QStringLiteral("*Qtd"), QString(), QStringLiteral("3"),
            false, QStringLiteral("R$ 2,00"), {}));
        QCOMPARE(msg2(), QStringLiteral("Total: R$ 6,00"));
        clicar("img_limpar");
        QCOMPARE(valor(), QStringLiteral("0"));
        QCOMPARE(msg2(), QStringLiteral("R$ 0,00"));
        // An opening without a marker leaves the mode, and shows its own bar.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Inteiro, QStringLiteral("Qtd"), QString(), QStringLiteral("3"),
            false, QString(), {}));
        QCOMPARE(msg1(), QString());
        QCOMPARE(msg2(), QStringLiteral("ZN4 - Corvale"));
        QCOMPARE(filho<QLabel>("Lbl_titulo")->text(), QStringLiteral("Qtd"));
        // Keys and the clear button keep that bar: no total of the earlier opening's mode.
        clicarTecla(QStringLiteral("4"));
        QCOMPARE(valor(), QStringLiteral("4"));
        QCOMPARE(msg2(), QStringLiteral("ZN4 - Corvale"));
        clicar("img_limpar");
        QCOMPARE(msg2(), QStringLiteral("ZN4 - Corvale"));
    }

    // ---- calendar ----

    void dataConfirmada_data()
    {
        // Flag "99" writes a display-style date with the ISO date as its tag. Any other flag
        // writes day/month/year and leaves the tag empty.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("tag");
        QTest::newRow("99: display date and tag") << "99"
                                                  << "05 Mar 2023"
                                                  << "2023-03-05";
        QTest::newRow("other: day/month/year") << ""
                                               << "05/03/2023"
                                               << "";
    }
    void dataConfirmada()
    {
        QFETCH(QString, flag);
        QFETCH(QString, texto);
        QFETCH(QString, tag);
        // The default selects the date in the calendar and in the year box. In the month strip,
        // March gets the selected colour and April the unselected one.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(),
            QStringLiteral("2023-03-05"), false, flag, contar()));
        QVERIFY(filho<QWidget>("Lyt_calendario")->isVisible());
        QCOMPARE(filho<QCalendarWidget>("Edt_calendario")->selectedDate(), QDate(2023, 3, 5));
        QCOMPARE(filho<QLabel>("Lbl_ano_valor")->text(), QStringLiteral("2023"));
        QCOMPARE(
            filho<QWidget>("Rct_mes_03")->property("corFundo").value<QColor>(), QColor(0x02, 0x45, 0x7A));
        QCOMPARE(
            filho<QWidget>("Rct_mes_04")->property("corFundo").value<QColor>(), QColor(0xE0, 0xE0, 0xE0));
        clicar("Sbt_salvar");
        QCOMPARE(alvo->text(), texto);
        QCOMPARE(zn4TagString(alvo), tag);
        QCOMPARE(chamadas, 1);
    }

    void dataSemPadraoMostraHoje_data()
    {
        QTest::addColumn<QString>("padrao");
        QTest::newRow("empty") << "";
        QTest::newRow("zeros with hyphens") << "0000-00-00";
        QTest::newRow("zeros with slashes") << "00/00/0000";
    }
    // The first opening moves the calendar to 2001 so that landing on today proves the second
    // opening reset it rather than leaving it where it was.
    void dataSemPadraoMostraHoje()
    {
        QFETCH(QString, padrao);
        // Move the calendar away from today first.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(),
            QStringLiteral("2001-06-15"), false, QStringLiteral("99"), {}));
        // An empty default and both all-zero forms count as having no date.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(), padrao, false,
            QStringLiteral("99"), {}));
        const QDate hoje = QDate::currentDate();
        QCOMPARE(filho<QCalendarWidget>("Edt_calendario")->selectedDate(), hoje);
        QCOMPARE(filho<QLabel>("Lbl_ano_valor")->text(), QString::number(hoje.year()));
        const QString mes = QStringLiteral("Rct_mes_%1").arg(hoje.month(), 2, 10, QLatin1Char('0'));
        QCOMPARE(
            ed->findChild<QWidget *>(mes)->property("corFundo").value<QColor>(), QColor(0x02, 0x45, 0x7A));
    }

    // Picking a month keeps the day when it exists and otherwise takes the month's last day.
    // January 31 becomes April 30, then February 28, since 2023 is not a leap year.
    void mesAjustaDia()
    {
        QVERIFY(ed->Editar(alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(),
            QStringLiteral("2023-01-31"), false, QStringLiteral("99"), {}));
        clicar("Rct_mes_04");
        QCOMPARE(filho<QCalendarWidget>("Edt_calendario")->selectedDate(), QDate(2023, 4, 30));
        QCOMPARE(
            filho<QWidget>("Rct_mes_04")->property("corFundo").value<QColor>(), QColor(0x02, 0x45, 0x7A));
        // The selected month's label turns white and the others show the unselected text colour.
        QCOMPARE(filho<QLabel>("Lbl_mes_04")->property("corTexto").value<QColor>(), QColor(Qt::white));
        QCOMPARE(filho<QLabel>("Lbl_mes_01")->property("corTexto").value<QColor>(), QColor(0x8B, 0x8B, 0x8B));
        clicar("Rct_mes_02");
        QCOMPARE(filho<QCalendarWidget>("Edt_calendario")->selectedDate(), QDate(2023, 2, 28));
    }

    // The year cannot pass the current year. The plus arrow shows the active colour below the cap
    // and the unselected colour at it. The controls are looked up before Editar because they exist
    // whether or not the form is open.
    void anoLimitado()
    {
        const int atual = QDate::currentDate().year();
        auto *ano = filho<QLabel>("Lbl_ano_valor");
        auto *mais = filho<TClickLabel>("Lyt_ano_mais");
        auto *cal = filho<QCalendarWidget>("Edt_calendario");
        QVERIFY(ed->Editar(alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(),
            QStringLiteral("%1-01-10").arg(atual - 1), false, QStringLiteral("99"), {}));
        QCOMPARE(mais->tint(), QColor(0x02, 0x45, 0x7A));
        clicar("Lyt_ano_mais");
        QCOMPARE(ano->text(), QString::number(atual));
        QCOMPARE(cal->selectedDate(), QDate(atual, 1, 10));
        QCOMPARE(mais->tint(), QColor(0xE0, 0xE0, 0xE0));
        // At the cap the arrow changes nothing.
        clicar("Lyt_ano_mais");
        QCOMPARE(ano->text(), QString::number(atual));
        QCOMPARE(cal->selectedDate(), QDate(atual, 1, 10));
        clicar("Lyt_ano_menos");
        clicar("Lyt_ano_menos");
        QCOMPARE(ano->text(), QString::number(atual - 2));
        QCOMPARE(cal->selectedDate(), QDate(atual - 2, 1, 10));
        QCOMPARE(mais->tint(), QColor(0x02, 0x45, 0x7A));

        // A default in a later year shows the year box capped.
        QVERIFY(ed->Editar(alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(),
            QStringLiteral("%1-05-01").arg(atual + 3), false, QStringLiteral("99"), {}));
        QCOMPARE(ano->text(), QString::number(atual));
    }

    // Moving 2020-02-29 back one year lands on 2019-02-28, because 2019 has no February 29.
    void bissextoNoAno()
    {
        QVERIFY(ed->Editar(alvo, TTipoCampo::Data, QStringLiteral("Data"), QString(),
            QStringLiteral("2020-02-29"), false, QString(), {}));
        clicar("Lyt_ano_menos");
        QCOMPARE(filho<QCalendarWidget>("Edt_calendario")->selectedDate(), QDate(2019, 2, 28));
    }
};

// QTEST_MAIN creates the application and runs the slots in declaration order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstEdicao)
#include "tst_screens_edicao.moc"
