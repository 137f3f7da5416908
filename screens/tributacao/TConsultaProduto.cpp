#include "TConsultaProduto.h"

#include "TDadosProduto.h"
#include "TFDM.h"
#include "TFrm_tributacao.h"
#include "TResultadoProduto.h"
#include "common/TFoto.h"
#include "common/TImagemDownload.h"
#include "common/TPainelNota.h"
#include "common/TPainelProduto.h"
#include "common/TPropaganda.h"

#include <QWidget> // before the widget headers that keep QPointer<QWidget> members

#include "TFancyDialog.h"
#include "TFocusKeeper.h"
#include "TLoading.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

TConsultaProduto::TConsultaProduto(
    TFrm_tributacao *janela, QPushButton *botao, TResultadoProduto *resultado, QScrollArea *rolagem)
    : QObject(janela)
    , m_janela(janela)
    , Sbt_pro_buscar(botao)
    , m_resultado(resultado)
    , m_rolagem(rolagem)
{
    Sbt_pro_buscar->setProperty("TagString", QString()); // the busy flag
    // The picture a product shows until its own photo arrives (or when it has none).
    Img_fixa_semfoto = new TFoto(janela);
    Img_fixa_semfoto->setObjectName(QStringLiteral("Img_fixa_semfoto"));
    Img_fixa_semfoto->setRecurso(QStringLiteral(":/assets/common/sem_foto.svg"));
    Img_fixa_semfoto->hide();
}

bool TConsultaProduto::consultando() const
{
    return Sbt_pro_buscar->property("TagString").toString() == QLatin1String("S");
}

void TConsultaProduto::Listar_Produto(const QString &busca)
{
    m_resultado->escondeSemProduto();
    if (consultando())
        return; // one lookup at a time: the second request is dropped
    Sbt_pro_buscar->setProperty("TagString", QStringLiteral("S"));
    TLoading::Show(m_janela, QStringLiteral("Consultando Produto"));

    TFDM *fdm = FDM;
    const QString nota = m_janela->invoiceCode();
    zn4::runTask(
        m_janela,
        [fdm, busca, nota]() -> std::optional<TMemTable> {
            if (!fdm)
                throw ZnError(zn4::msg::servidor());
            return fdm->WebConsultaProduto(busca, nota, QStringLiteral("B"));
        },
        [this](const zn4::TaskResult<std::optional<TMemTable>> &r) { Termino_Listar_Produto(r); });
}

void TConsultaProduto::mostraFalha(const QString &mensagem)
{
    Sbt_pro_buscar->setProperty("TagString", QString());
    m_janela->fancyDialog()->Show(
        TIconDialog::Error, QStringLiteral("Erro Consulta Produtos"), mensagem, QStringLiteral("OK"));
    m_resultado->mostraSemProduto();
}

void TConsultaProduto::Termino_Listar_Produto(const zn4::TaskResult<std::optional<TMemTable>> &r)
{
    // Only this window's overlay: another window may have put up its own meanwhile.
    if (TLoading::host() == m_janela)
        TLoading::Hide();
    m_janela->focusKeeper()->selectAll(m_janela->scanField());

    if (!r.ok) {
        // An empty answer fails without a text of its own: say the server did not answer.
        mostraFalha(r.error.isEmpty() ? zn4::msg::servidor() : r.error);
        return;
    }
    if (!r.value) {
        // The connectivity probe refused: nothing was asked, so say the Internet is out of reach.
        mostraFalha(zn4::msg::internet());
        return;
    }

    TMemTable tabela = *r.value;
    tabela.First();
    TPainelProduto *painel = m_resultado->painel();
    if (tabela.IsEmpty()) {
        m_resultado->mostraSemProduto();
    } else {
        const TDadosProduto dados = TDadosProduto::fromTable(tabela);
        m_janela->propaganda()->verifica_propaganda(dados.propagandaImg, dados.propagandaTempo);
        m_resultado->mostraProduto();
        Preenche_Paineis(*painel, *m_janela->painelNota(), dados);
        // Each product starts with the no-photo picture; its own photo replaces it on arrival.
        painel->Img_produto->copiaDe(*Img_fixa_semfoto);
    }
    Sbt_pro_buscar->setProperty("TagString", QString());
    m_rolagem->verticalScrollBar()->setValue(0);

    // Back to the search field (a click on "Buscar" took the focus): the next scan replaces the text.
    m_janela->focusKeeper()->returnHome();

    if (!m_resultado->semProduto() && FDM && !FDM->dirFoto1().isEmpty() && m_janela->photosEnabled())
        Download_Foto_Produto_Listview(
            QStringLiteral("PRODUTO"), painel->Lbl_barras->text(), painel->Img_produto);
}

void TConsultaProduto::Download_Foto_Produto_Listview(const QString &tipo, const QString &barras, TFoto *img)
{
    const bool produto = tipo == QLatin1String("PRODUTO");
    const QString url = produto ? Url_Foto_Produto(barras) : Url_Propaganda(barras);
    QPointer<TFoto> alvo = img;
    // The photo of an earlier lookup would be dropped on arrival: stop fetching it.
    if (produto)
        m_fotoProduto.cancel();
    const zn4::CancelToken tarefa
        = Baixa_Imagem(m_janela, url, [this, alvo, barras, produto](const QImage &imagem) {
              if (!alvo)
                  return;
              // A photo of an earlier lookup must not land on the product now on display.
              if (produto && m_resultado->painel()->Lbl_barras->text() != barras)
                  return;
              if (imagem.isNull())
                  alvo->copiaDe(*Img_fixa_semfoto);
              else
                  alvo->setPixmap(QPixmap::fromImage(imagem));
          });
    if (produto)
        m_fotoProduto = tarefa;
}
