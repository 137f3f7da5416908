/*
 * Shows the IBS/CBS classification row of the product panel and makes the whole row act as one
 * button. mostra asks the classifier singleton for the NCM's classification and keeps either the
 * result or the error text. limpa clears both, and abreFolha turns whichever one is set into
 * detail lines for the window's sheet. The mouse and key handlers emit clicked, which the
 * constructor connects to abreFolha. Building the first row also starts a one-time background load
 * of the classifier's tables.
 */
#include "TLinhaReforma.h"

#include "TFDM.h"
#include "TFolhaReforma.h"
#include "TFoto.h"
#include "TKeyboardNavigation.h"
#include "TReformClassifier.h"
#include "TReformTexts.h"
#include "Tasks.h"
#include "Theme.h"
#include "ZnError.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString &tituloLinha()
{
    // One static string serves as the visible title (with the colon added) and as the accessible
    // names of the row and of its value.
    static const QString t = QStringLiteral("Reforma (IBS/CBS)");
    return t;
}

TFoto *icone(const QString &nome, const QString &recurso, QWidget *parent)
{
    // Icons are square at the theme's row-icon size and are owned by `parent`.
    auto *i = new TFoto(parent);
    i->setObjectName(nome);
    i->setRecurso(recurso);
    i->setFixedSize(Theme::PanelRowIcon, Theme::PanelRowIcon);
    return i;
}

// The account's tax regime, as the account record holds it (read on the UI thread).
QString regimeDaConta()
{
    // With no FDM the regime is empty, and that empty string is what the detail receives.
    if (!FDM)
        return {};
    TMemTable usuario = FDM->tmpUsuario();
    // The regime is read from the first record of the user table.
    usuario.First();
    return usuario.FieldByName(QStringLiteral("regime")).toString();
}

// The tables are read and indexed once, by the first classification (about 1.5 ms): a
// worker does it when the first panel is built, so no lookup waits for it.
void preparaTabelas(QObject *contexto)
{
    // The flag is process-wide and is set before the task starts. Each later row therefore skips
    // the warm-up, even if the first task has not finished.
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    // The task's result is discarded; its only effect is that the classifier instance gets built
    // on the worker.
    zn4::runTask(
        contexto,
        [] {
            (void)TReformClassifier::instance();
            return true;
        },
        [](const zn4::TaskResult<bool> &) {});
}

} // namespace

TLinhaReforma::TLinhaReforma(QWidget *parent)
    : TLinhaPainel(tituloLinha() + QLatin1Char(':'), QStringLiteral("Lbl_reforma"), parent)
{
    setObjectName(QStringLiteral("Sbt_reforma"));
    setAccessibleName(tituloLinha());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The row takes the clicks as a whole: its value is no text to select.
    valor()->setTextInteractionFlags(Qt::NoTextInteraction);
    valor()->setAccessibleName(tituloLinha());

    m_marca
        = icone(QStringLiteral("Img_reforma_confira"), QStringLiteral(":/assets/common/confira.svg"), this);
    m_marca->setAccessibleName(QStringLiteral("Confira"));
    m_marca->hide();
    m_seta = icone(QStringLiteral("Img_reforma_abrir"), QStringLiteral(":/assets/common/abrir.svg"), this);
    m_seta->hide();
    // The static_cast relies on the base row having laid itself out with a QHBoxLayout. The mark
    // and the arrow end up to the right of the title and the value.
    auto *linha = static_cast<QHBoxLayout *>(layout());
    linha->addWidget(m_marca);
    linha->addWidget(m_seta);

    // Mouse release and Enter/Space both emit clicked, so every route opens the sheet through
    // abreFolha.
    connect(this, &TLinhaReforma::clicked, this, &TLinhaReforma::abreFolha);
    preparaTabelas(this);
}

void TLinhaReforma::mostraTexto(const QString &texto, bool marca)
{
    valor()->setText(texto);
    m_marca->setVisible(marca);
    // The arrow follows the text: an empty row shows no arrow, which matches abreFolha doing
    // nothing for it.
    m_seta->setVisible(!texto.isEmpty());
    setAccessibleDescription(texto);
}

void TLinhaReforma::mostra(const QString &ncm)
{
    try {
        // On success the old failure text is cleared, so abreFolha takes the classification
        // branch. needsCheck decides whether the mark shows.
        m_classificacao = TReformClassifier::instance().classify(ncm);
        m_falha.clear();
        mostraTexto(TReformTexts::summary(*m_classificacao), m_classificacao->needsCheck());
    } catch (const ZnError &e) {
        // The compiled-in tables are unreadable (a broken build): say so, never a rate.
        m_classificacao.reset();
        m_falha = e.message();
        mostraTexto(QStringLiteral("Sem classificação: tabelas da reforma ilegíveis"), true);
    }
}

void TLinhaReforma::limpa()
{
    // With both cleared, abreFolha returns without opening anything.
    m_classificacao.reset();
    m_falha.clear();
    mostraTexto(QString(), false);
}

bool TLinhaReforma::marcada() const
{
    // This reads the mark's own hidden flag, so it answers true even while the row or its window
    // is not on screen.
    return !m_marca->isHidden();
}

void TLinhaReforma::abreFolha()
{
    QList<TReformDetailLine> linhas;
    // Priority is the classification, then the failure text, otherwise return.
    if (m_classificacao)
        linhas = TReformTexts::detail(*m_classificacao, regimeDaConta());
    else if (!m_falha.isEmpty())
        linhas.append({ QStringLiteral("Sem classificação"), m_falha });
    else
        return;
    // When the window has no sheet, daJanela gives null and nothing opens.
    if (TFolhaReforma *folha = TFolhaReforma::daJanela(window()))
        folha->abre(QStringLiteral("Reforma tributária (IBS/CBS)"), linhas);
}

void TLinhaReforma::paintEvent(QPaintEvent *event)
{
    // The pressed fill is painted first, so the title, value and separator are drawn over it.
    if (m_pressionada) {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(Theme::PanelRowPressed));
    }
    TLinhaPainel::paintEvent(event);
    QPainter p(this);
    // The focus ring is painted last, inset 2 px at the sides and 1 px at the top and bottom.
    TKeyboardNavigation::paintRing(p, this, QRectF(rect()).adjusted(2, 1, -2, -1), Theme::FocusRingRadius);
}

void TLinhaReforma::mousePressEvent(QMouseEvent *event)
{
    // Buttons other than the left one keep the base behaviour.
    if (event->button() != Qt::LeftButton) {
        TLinhaPainel::mousePressEvent(event);
        return;
    }
    m_pressionada = true;
    update();
    event->accept();
}

void TLinhaReforma::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a press that started on this row is passed on unchanged.
    if (event->button() != Qt::LeftButton || !m_pressionada) {
        TLinhaPainel::mouseReleaseEvent(event);
        return;
    }
    m_pressionada = false;
    update();
    event->accept();
    // Releasing outside the row still clears the pressed look but emits nothing, so dragging away
    // cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void TLinhaReforma::keyPressEvent(QKeyEvent *event)
{
    const int tecla = event->key();
    // Auto-repeats are ignored, so holding Enter opens the sheet once.
    if (!event->isAutoRepeat()
        && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Space)) {
        event->accept();
        emit clicked();
        return;
    }
    TLinhaPainel::keyPressEvent(event);
}
