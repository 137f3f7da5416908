// Every title and message the program can show in its message dialog, and the texts of the
// start screen's notice panels, are seen whole: nothing clipped, nothing elided, no word of
// a title cut in two. Each text goes through the real dialog on a 400 x 670 screen, with
// the default font and with a wider one (a system that lacks ours falls back to a wider
// font); CTest runs the suite a second time at a device pixel ratio of 2 (QT_SCALE_FACTOR=2).
//
// How the texts were gathered (keep the table in step when a text is added):
//   grep -rn -A4 'Show(TIconDialog\|fancyDialog()->Show(\|mostraErro(\|Erro(Q' screens app
//       titles and messages written at the call sites;
//   grep -rn 'ZnError(\|return QStringLiteral(\|falha(Q\|settingsFailure' core
//       texts raised by the data module and the batch readers, shown as messages;
//   grep -rn 'ERRO(' server/src
//       refusals of the development server, which the program shows as they come;
//   tUrlOpen::mensagemFalha for every link the program opens.
// Parameters are filled with long real values (a deep path, SQLite's own words).

#include "Avisos.h"
#include "TAnimations.h"
#include "TClickLabel.h"
#include "TFancyDialog.h"
#include "TLabel.h"
#include "ZnError.h"
#include "inicio/TAviso.h"
#include "tUrlOpen.h"
#include "zn4_config.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

const QString kTituloLongo = QStringLiteral("Erro na Gravação do Usuário");

QStringList titulos()
{
    return {
        QStringLiteral("Erro"),
        QStringLiteral("Informação"),
        QStringLiteral("Sucesso"),
        QStringLiteral("Confirmação"),
        QStringLiteral("Aviso"),
        QStringLiteral("Erro Consulta Cód. Barras"),
        QStringLiteral("Erro Consulta Produtos"),
        kTituloLongo,
        QStringLiteral("Erro no Acesso ao Sistema"),
        QStringLiteral("Erro Consulta em Lote"),
        QStringLiteral("Erro Lista de Produtos"),
        QStringLiteral("Erro Exportar"),
    };
}

QStringList mensagens()
{
    const QString caminho = QStringLiteral("/home/mercado/Documentos/Listas de produtos/2026/dezembro/"
                                           "consulta-tributaria-fornecedores-hortifruti.csv");
    QStringList m {
        // screens
        QStringLiteral("Consulta por código de barras, digite somente números."),
        QStringLiteral("Código de barras com menos de 8 carácteres."),
        QStringLiteral("No momento a consulta só funciona no estado de \"SP\"."),
        QStringLiteral("Para dúvidas ou sugestões, por favor, envie um e-mail para ")
            + QString::fromUtf8(zn4::config::supportEmail) + QStringLiteral("."),
        QStringLiteral(
            "A descrição do produto foi copiada com sucesso. Sinta-se à vontade para colá-la em seu "
            "sistema."),
        QStringLiteral("Deseja atualizar as configurações feitas?"),
        QStringLiteral("Deseja salvar as configurações feitas?"),
        QStringLiteral("Deseja desconectar o usuário?"),
        QStringLiteral("Configurações salvas com sucesso. Senha de acesso enviada no e-mail cadastrado. "
                       "Verifique a caixa de Spam."),
        QStringLiteral("Configurações salvas com sucesso."),
        QStringLiteral("Campo \"Celular\" inválido."),
        QStringLiteral("Campo \"Cep\" inválido."),
        QStringLiteral("Concorda com os Termos e Política de Privacidade precisa estar selecionado."),
        QStringLiteral("Campo \"Segmento\" não foi preenchido."),
        QStringLiteral("Esse campo e obrigatório."),
        QStringLiteral("Verifique se o Executável está em execução, pois somente um arquivo .exe aberto é "
                       "autorizado."),
        QStringLiteral("O acesso foi liberado, mas o e-mail e a senha não puderam ser gravados neste "
                       "computador: Não há espaço em disco para o arquivo de configurações."),
        QStringLiteral("Configurações salvas com sucesso. Senha de acesso enviada no e-mail cadastrado. "
                       "Verifique a caixa de Spam. Mas o e-mail e a opção de fotos não puderam ser gravados "
                       "neste computador: Não há espaço em disco para o arquivo de configurações."),
        QStringLiteral("Erro ao inserir produto na lista: Valor inválido para o campo \"aliq_icms_nota\" "
                       "(número): 18,00%"),
        QStringLiteral("A lista não tem nenhum código de barras válido para consultar."),
        QStringLiteral("Esta lista já foi consultada antes: 1234 de 5000 códigos têm resposta guardada. "
                       "Deseja continuar de onde parou?"),
        QStringLiteral("Esta lista já foi consultada antes: 12345 de 100000 códigos têm resposta guardada. "
                       "Atenção: a mais antiga é de 28/12/2026 23:59. Deseja continuar de onde parou?"),
        QStringLiteral("Resultado gravado em %1.").arg(caminho),
        // data module and batch readers
        QStringLiteral("Erro (Internet). Verifique sua conexão com a Internet."),
        QStringLiteral("Erro (API). Servidor não respondendo."),
        zn4::msg::interno(),
        QStringLiteral("O arquivo de configurações está em uso por outro programa."),
        QStringLiteral("Não foi possível abrir o arquivo de configurações."),
        QStringLiteral("O arquivo de configurações não pode ser alterado."),
        QStringLiteral("O arquivo de configurações está danificado."),
        QStringLiteral("Não há espaço em disco para o arquivo de configurações."),
        QStringLiteral("Erro de leitura ou gravação no arquivo de configurações."),
        QStringLiteral("Erro no arquivo de configurações."),
        QStringLiteral("Erro API Login: Network Authentication Required"),
        QStringLiteral("Erro API Usuário: Network Authentication Required"),
        QStringLiteral("Erro ao carregar a imagem."),
        QStringLiteral(
            "Não foi possível carregar a biblioteca de comunicação (%1): reinstale o programa. (%2)")
            .arg(QString::fromUtf8(zn4::config::curlLibrary),
                QStringLiteral("arquivo ou pasta não encontrado")),
        QStringLiteral("Não foi possível carregar a biblioteca do arquivo de configurações (%1): reinstale o "
                       "programa. (%2)")
            .arg(QString::fromUtf8(zn4::config::sqliteLibrary),
                QStringLiteral("arquivo ou pasta não encontrado")),
        QStringLiteral("Valor inválido para o campo \"descricao_pis_cofins\" (texto): texto longo demais"),
        QStringLiteral("Tabela tmpProdutosCons fechada."),
        QStringLiteral("Erro (API). Resposta inválida do servidor: lista JSON esperada."),
        QStringLiteral("Registro 12345 inválido: objeto JSON esperado."),
        QStringLiteral("Não foi possível gravar o arquivo de trabalho %1.").arg(caminho),
        QStringLiteral("Não foi possível criar %1: %2")
            .arg(caminho, QStringLiteral("sem permissão de acesso")),
        QStringLiteral("Não foi possível gravar %1: %2")
            .arg(caminho, QStringLiteral("não há espaço livre no disco")),
        QStringLiteral("Arquivo compactado (XLSX?): salve a planilha como CSV e abra o arquivo CSV."),
        QStringLiteral("O arquivo não é um texto (CSV, TSV ou TXT)."),
        QStringLiteral("Não foi possível abrir o arquivo: %1")
            .arg(QStringLiteral("é uma pasta, não um arquivo")),
        QStringLiteral("Arquivo grande demais (mais de 64 MiB)."),
        QStringLiteral("Erro ao ler o arquivo: %1")
            .arg(QStringLiteral("erro de leitura ou gravação no disco")),
        // the development server's refusals
        QStringLiteral("ERRO(500) Requisição recusada."),
        QStringLiteral("ERRO(400) Caminho de imagem inválido."),
        QStringLiteral("ERRO(400) Campo \"empresa\" com mais de 100 caracteres."),
        QStringLiteral("ERRO(400) Campo \"empresa\" deve ser texto."),
        QStringLiteral("ERRO(400) Catálogo inválido: XYZXYZXYZXYZXYZXYZXY"),
        QStringLiteral("ERRO(400) E-mail inválido."),
        QStringLiteral("ERRO(400) E-mail não informado."),
        QStringLiteral("ERRO(400) JSON inválido: garbage at the end of the document (posição 1048576)."),
        QStringLiteral("ERRO(400) JSON inválido: esperado um objeto com os dados do usuário."),
        QStringLiteral("ERRO(400) Parâmetros insuficientes."),
        QStringLiteral("ERRO(400) Parâmetros inválidos."),
        QStringLiteral("ERRO(400) Página inválida: 99999999999999999999"),
        QStringLiteral("ERRO(400) Requisição inválida."),
        QStringLiteral("ERRO(400) Tipo de nota inválido: S99999999999999999999"),
        QStringLiteral("ERRO(401) Acesso não autorizado."),
        QStringLiteral("ERRO(403) Origem não permitida."),
        QStringLiteral("ERRO(403) Servidor de desenvolvimento: só atende a este computador."),
        QStringLiteral("ERRO(404) E-mail não cadastrado."),
        QStringLiteral("ERRO(404) Imagem não encontrada."),
        QStringLiteral("ERRO(404) Recurso não encontrado."),
        QStringLiteral("ERRO(404) Senha Inválida."),
        QStringLiteral("ERRO(405) Método não permitido."),
        QStringLiteral("ERRO(413) Requisição maior que 1 MiB."),
        QStringLiteral("ERRO(415) O corpo deve ser JSON (Content-Type: application/json)."),
        QStringLiteral("ERRO(500) Erro interno do servidor."),
        QStringLiteral("ERRO(500) Não foi possível enviar o e-mail com a senha. Tente novamente."),
    };
    for (const char *url :
        { zn4::config::siteUrl, zn4::config::socialUrl, zn4::config::privacyUrl, zn4::config::updateUrl })
        m << tUrlOpen::mensagemFalha(QString::fromUtf8(url));
    return m;
}

// A font wider than the one the program is drawn with, for the same pixel size.
QFont fonteLarga()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStretch(QFont::SemiExpanded);
    return f;
}

// The rectangle `text` needs inside `label`, measured with the label's own font, laid out
// as it lays it out (word wrap, breaking a word only when the word alone is wider).
QRectF necessario(const QLabel *label, const QString &text, bool quebra)
{
    // QFontMetricsF is built with the label as its paint device, so the measurement uses the same
    // device metrics the label draws with, including the doubled pixel ratio on the second run.
    const QFontMetricsF fm(label->font(), label);
    // The label's alignment goes into the flags so the returned rectangle sits where the label
    // would place the text, not just at the top-left corner.
    int flags = int(label->alignment());
    // When `quebra` is false the text is laid out on one line, so a title in a label without word
    // wrap fails if it is wider than the label. With both flags, Qt breaks at spaces and only
    // breaks inside a word that is wider than the line on its own.
    if (quebra)
        flags |= Qt::TextWordWrap | Qt::TextWrapAnywhere;
    // boundingRect may return a rectangle larger than the one it is given when the text does not
    // fit. For example, an unwrapped 300 px title in a 200 px wide contentsRect comes back 300 px
    // wide, which is what lets cabe detect the overflow.
    return fm.boundingRect(QRectF(label->contentsRect()), flags, text);
}

// Allows half a pixel on every side because fractional font metrics can overshoot an integer
// rectangle by a rounding step. For example, a needed right edge of 200.3 inside a rect 200 wide
// passes, since the allowed edge is 200.5, while 201 fails.
bool cabe(const QRectF &preciso, const QRect &lugar)
{
    return QRectF(lugar).adjusted(-0.5, -0.5, 0.5, 0.5).contains(preciso);
}

} // namespace

// Drives the real dialog and the real notice panels with data-driven rows, switching the
// application font per row and restoring it afterwards.
class TestTextosCabem : public QObject
{
    Q_OBJECT

private:
    // The application font as found at start: rows with the default font use it, and cleanup puts
    // it back after every row.
    QFont m_fontePadrao;

    // Must run before the screen and dialog are built. dialogo then checks that the title label
    // really took the monospace family, because a label with a fixed family would make the
    // wide-font rows test nothing.
    void usaFonte(bool larga)
    {
        QFont f = m_fontePadrao;
        if (larga)
            f = fonteLarga();
        QApplication::setFont(f);
    }

private slots:
    void initTestCase()
    {
        // Saved before anything here changes the application font.
        m_fontePadrao = QApplication::font();
        // Animations are off so the geometry read right after the dialog is shown does not depend
        // on animation timing.
        TAnimations::setEnabled(false);
        // The second run must really be at twice the pixels.
        if (qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2) {
            // A throwaway window is shown and exposed because its device pixel ratio is only
            // meaningful once it is on a screen.
            QWidget w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.devicePixelRatioF(), 2.0);
        }
        // The wider font is wider indeed.
        QFont normal = m_fontePadrao;
        QFont larga = fonteLarga();
        // Both fonts get the same 19 px size so only family and stretch differ. The wide one must
        // exceed the default by more than 10 % on the long title: if the default measures 250 px,
        // the wide one must be over 275 px.
        normal.setPixelSize(19);
        larga.setPixelSize(19);
        QVERIFY(QFontMetricsF(larga).horizontalAdvance(kTituloLongo)
            > 1.1 * QFontMetricsF(normal).horizontalAdvance(kTituloLongo));
    }
    // Runs before every data row of every test function.
    void init() { falhaEmAviso(); }
    // Restoring here keeps a wide-font row from leaking its font into the next row or the next
    // test function.
    void cleanup() { QApplication::setFont(m_fontePadrao); }

    // Builds, for each of the two fonts, one row per title plus one row per message, so the row
    // count is twice the sum of both lists.
    void dialogo_data()
    {
        QTest::addColumn<bool>("larga");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("mensagem");
        for (const bool larga : { false, true }) {
            const char *fonte = larga ? "fonte larga" : "fonte padrão";
            // Each title with a two-line message, and each message under the longest title
            // (it leaves the message the least room).
            for (const QString &t : titulos())
                QTest::addRow("%s: título \"%s\"", fonte, qPrintable(t))
                    << larga << t << QStringLiteral("Erro (API). Servidor não respondendo.");
            // Numbering keeps row names distinct where two messages share their first 40
            // characters, as the two that begin with the same saved-settings sentence do.
            int i = 0;
            for (const QString &m : mensagens())
                QTest::addRow("%s: mensagem %d \"%s\"", fonte, ++i, qPrintable(m.left(40)))
                    << larga << kTituloLongo << m;
        }
    }
    void dialogo()
    {
        QFETCH(bool, larga);
        QFETCH(QString, titulo);
        QFETCH(QString, mensagem);
        // The font is set before any widget of the row exists, so every widget built below
        // inherits it.
        usaFonte(larga);
        QWidget tela;
        tela.resize(400, 670);
        // The dialog is created on the screen before the screen is shown, and filled only after
        // exposure, so its layout is computed at the final screen size.
        TFancyDialog fancy(&tela);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        // Two button texts are passed so the button row is laid out; that row bounds the room left
        // for the message area below it.
        fancy.Show(TIconDialog::Error, titulo, mensagem, QStringLiteral("Sim"), {}, QStringLiteral("Não"));

        // The parts are found by object name. A renamed part makes the QVERIFY below fail instead
        // of the row crashing on a null pointer.
        auto *caixa = tela.findChild<QWidget *>(QStringLiteral("RectMsg"));
        auto *lt = tela.findChild<TLabel *>(QStringLiteral("LabelTitulo"));
        auto *lm = tela.findChild<TLabel *>(QStringLiteral("LabelMensagem"));
        auto *area = tela.findChild<QScrollArea *>(QStringLiteral("AreaMensagem"));
        auto *botoes = tela.findChild<QWidget *>(QStringLiteral("LayoutBtn"));
        QVERIFY(caixa && lt && lm && area && botoes);
        if (larga)
            QVERIFY(lt->font().family().contains(QStringLiteral("Mono")));

        // The title: whole, every word on one line, inside its label.
        QVERIFY2(cabe(necessario(lt, titulo, lt->wordWrap()), lt->contentsRect()),
            qPrintable(QStringLiteral("title needs %1 x %2 in %3 x %4")
                           .arg(necessario(lt, titulo, lt->wordWrap()).width())
                           .arg(necessario(lt, titulo, lt->wordWrap()).height())
                           .arg(lt->contentsRect().width())
                           .arg(lt->contentsRect().height())));
        // isElided and visibleLines are the label's own report of what it draws, complementing the
        // font-metrics measurement above.
        QVERIFY(!lt->isElided());
        const QStringList linhas = lt->visibleLines();
        QVERIFY(linhas.size() <= 2);
        // Joining the visible lines and normalising spaces must give back the whole title, so no
        // word was dropped or shortened.
        QCOMPARE(linhas.join(QLatin1Char(' ')).simplified(), titulo.simplified());
        // Each word must appear whole on some line. For example, "Gravação" drawn as "Grava" on
        // one line and "ção" on the next fails, since neither line's space-separated words contain
        // it.
        for (const QString &palavra : titulo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool inteira = false;
            for (const QString &l : linhas)
                inteira = inteira || l.split(QLatin1Char(' ')).contains(palavra);
            QVERIFY2(inteira, qPrintable(palavra));
        }

        // The message: whole inside its label, and the label seen whole without scrolling.
        QVERIFY2(cabe(necessario(lm, mensagem, true), lm->contentsRect()),
            qPrintable(QStringLiteral("message needs %1 x %2 in %3 x %4")
                           .arg(necessario(lm, mensagem, true).width())
                           .arg(necessario(lm, mensagem, true).height())
                           .arg(lm->contentsRect().width())
                           .arg(lm->contentsRect().height())));
        QVERIFY(!lm->isElided());
        // A maximum of 0 means the scroll area has nothing to scroll, so the whole message is
        // visible at once.
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        // The needed rectangle is moved by the label's position in its parent so it can be
        // compared with the viewport's own rectangle.
        const QRectF visto = necessario(lm, mensagem, true).translated(lm->pos());
        QVERIFY(cabe(visto, area->viewport()->rect()));

        // One above the other inside the box, the box inside the screen.
        const QRect rt = lt->geometry();
        const QRect ra = area->geometry();
        // QRect::bottom() is top + height − 1, so strict "<" lets the parts touch without
        // overlapping. For example, a title at top 10 and height 30 has bottom 39, and a message
        // area starting at 40 passes.
        QVERIFY(rt.bottom() < ra.top());
        QVERIFY(ra.bottom() < botoes->geometry().top());
        for (const QRect &r : { rt, ra, botoes->geometry() })
            QVERIFY(caixa->rect().contains(r));
        // The box's geometry is in the screen's coordinates, so this checks that the box stays
        // inside the 400 × 670 screen.
        QVERIFY(tela.rect().contains(caixa->geometry()));
    }

    // Three panels times two fonts give six rows; the panel index is also the value that avisos
    // uses to pick the factory.
    void avisos_data()
    {
        QTest::addColumn<bool>("larga");
        QTest::addColumn<int>("qual");
        for (const bool larga : { false, true })
            for (int qual = 0; qual < 3; ++qual)
                QTest::addRow("%s: painel %d", larga ? "fonte larga" : "fonte padrão", qual) << larga << qual;
    }
    void avisos()
    {
        QFETCH(bool, larga);
        QFETCH(int, qual);
        usaFonte(larga);
        QWidget tela;
        tela.resize(400, 670);
        // Index 0, 1 and 2 select the update, password and e-mail panels; any other value would
        // also pick the e-mail panel.
        TAviso *aviso = qual == 0 ? TAviso::Atualizacao(&tela)
            : qual == 1           ? TAviso::Senha(&tela)
                                  : TAviso::Email(&tela);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        // The panel is shown only after the screen is exposed, so the labels measured below have
        // their final sizes.
        aviso->Mostrar();
        // The three parts are cast to QLabel so one loop can measure each of them with its own
        // text and font, always with wrapping.
        for (QLabel *l : { static_cast<QLabel *>(aviso->titulo()), static_cast<QLabel *>(aviso->texto()),
                 static_cast<QLabel *>(aviso->faixa()) }) {
            const QRectF r = necessario(l, l->text(), true);
            QVERIFY2(cabe(r, l->contentsRect()),
                qPrintable(QStringLiteral("\"%1\" needs %2 x %3 in %4 x %5")
                               .arg(l->text())
                               .arg(r.width())
                               .arg(r.height())
                               .arg(l->contentsRect().width())
                               .arg(l->contentsRect().height())));
            // Besides fitting its text, each label must lie inside the panel's own rectangle, so
            // no label is pushed out past the panel's edge.
            QVERIFY(aviso->rect().contains(l->geometry()));
        }
    }
};

// QTEST_MAIN creates the QApplication whose font the tests swap, and the generated moc file
// supplies the slots that QtTest runs.
QTEST_MAIN(TestTextosCabem)
#include "tst_textos_cabem.moc"
