/*
 * Edits one value for another screen in a single top-level window: a header with back and confirm
 * buttons and a title, over a fixed-width column that holds the layout of every kind, only one of
 * them shown at a time. Editar has the arguments checked by Verifica_Argumentos, stores the target
 * object, callback, required flag and kind, and Mostra_Editor shows the matching layout.
 * Confirming (button, Enter on the keypad or date, or the text editor's confirmado) reads the
 * shown layout's value, writes it into the target when that is a QLabel, runs the callback and
 * hides the window unless the callback opened another edit. Back, Escape and closing only hide it.
 * Digits and Backspace typed on a physical keyboard are fed to the keypad.
 */
#include "TFrm_edicao.h"

#include "TEditorData.h"
#include "TEditorTexto.h"
#include "TEditorValor.h"

#include "TClickLabel.h"
#include "TFancyDialog.h"
#include "TKeyboardNavigation.h"
#include "Theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using zn4::teclado::lerInteiro;
using zn4::teclado::lerNumero;

// The single shared editor; the destructor resets it to null when it points at the instance being
// destroyed.
TFrm_edicao *Frm_edicao = nullptr;

// A null object, or one without the property, gives an empty string.
QString zn4TagString(const QObject *obj)
{
    return obj ? obj->property("TagString").toString() : QString();
}

// A null object is ignored.
void zn4SetTagString(QObject *obj, const QString &value)
{
    if (obj)
        obj->setProperty("TagString", value);
}

namespace {

// Builds one 48x48 header button with a 28x28 icon. The accessible name doubles as the tooltip,
// and both the style and the focus ring get 24, half the button's side.
QToolButton *botaoCabecalho(
    const QString &name, const QString &svg, const QString &acessivel, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAccessibleName(acessivel);
    b->setToolTip(acessivel);
    b->setIcon(QIcon(zn4SvgPixmap(svg, QSize(28, 28), 2.0)));
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(48, 48);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(Theme::headerButtonStyle(24));
    TKeyboardNavigation::setRingRadius(b, 24);
    return b;
}

} // namespace

// Qt::Window makes the editor a window of its own even when it is given a parent.
TFrm_edicao::TFrm_edicao(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frm_edicao"));
    setWindowTitle(QStringLiteral("Edição"));
    setFixedSize(Theme::WindowWidth, Theme::WindowHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(Theme::White));
    setPalette(pal);

    // The root layout must exist before buildHeader runs, because buildHeader adds the header to
    // layout() through a cast to QVBoxLayout.
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    buildHeader();

    auto *centro = new QWidget(this);
    centro->setObjectName(QStringLiteral("Lyt_centro"));
    centro->setFixedWidth(Theme::EditorCentreWidth);
    auto *centroLayout = new QVBoxLayout(centro);
    centroLayout->setContentsMargins(0, Theme::EditorCentreMargin, 0, 0);
    centroLayout->setSpacing(0);

    // The centre column is wrapped in a row that has the same margin on both sides, and the row
    // gets stretch 1 so it fills the height below the header.
    auto *linha = new QHBoxLayout;
    linha->setContentsMargins(Theme::EditorCentreMargin, 0, Theme::EditorCentreMargin, 0);
    linha->addWidget(centro);
    raiz->addLayout(linha, 1);

    m_texto = new TEditorTexto(this);
    // A confirmation from the text layouts takes the same path as the confirm button,
    // required-field check included.
    connect(m_texto, &TEditorTexto::confirmado, this, [this] { Sbt_salvarClick(); });
    Lyt_calendario = new TEditorData(this);
    Lyt_valor = new TEditorValor(this);
    // Every kind's layout is moved into the centre column and starts hidden; Mostra_Editor shows
    // the one that is needed.
    for (QWidget *w : layouts()) {
        w->setParent(centro);
        centroLayout->addWidget(w);
        w->hide();
    }
    // The stretch keeps the shown layout at the top of the column.
    centroLayout->addStretch(1);

    // The dialog is created last so that it lies above every control of the editor.
    fancy = new TFancyDialog(this);
}

TFrm_edicao::~TFrm_edicao()
{
    // The dialog is a child of the form, and deleting it first also removes it from the form's
    // children, so it is not deleted a second time.
    delete fancy;
    if (Frm_edicao == this)
        Frm_edicao = nullptr;
}

QList<QWidget *> TFrm_edicao::layouts() const
{
    // Three of the five layouts belong to m_texto; Mostra_Editor hides all five before each
    // opening.
    return { m_texto->layoutTexto(), m_texto->layoutSenha(), m_texto->layoutMemo(), Lyt_calendario,
        Lyt_valor };
}

void TFrm_edicao::buildHeader()
{
    auto *cabecalho = new QWidget(this);
    cabecalho->setObjectName(QStringLiteral("Rct_cabecalho"));
    cabecalho->setFixedHeight(Theme::HeaderHeight);
    cabecalho->setAutoFillBackground(true);
    QPalette pal = cabecalho->palette();
    pal.setColor(QPalette::Window, QColor(Theme::Brand));
    cabecalho->setPalette(pal);

    auto *h = new QHBoxLayout(cabecalho);
    h->setContentsMargins(6, 0, 6, 0);
    Sbt_voltar = botaoCabecalho(QStringLiteral("Sbt_voltar"), QStringLiteral(":/assets/edicao/voltar.svg"),
        QStringLiteral("Voltar"), cabecalho);
    Sbt_salvar = botaoCabecalho(QStringLiteral("Sbt_salvar"), QStringLiteral(":/assets/edicao/confirmar.svg"),
        QStringLiteral("Confirmar"), cabecalho);

    auto *meio = new QVBoxLayout;
    meio->setSpacing(0);
    meio->setContentsMargins(0, 6, 0, 6);
    Lbl_zn4 = new QLabel(QStringLiteral("ZN4 VAVOZO"), cabecalho);
    Lbl_zn4->setObjectName(QStringLiteral("Lbl_zn4"));
    Lbl_zn4->setAlignment(Qt::AlignCenter);
    Lbl_zn4->setStyleSheet(Theme::textStyle(Theme::BrandLight, 10, true));
    Lbl_titulo = new QLabel(cabecalho);
    Lbl_titulo->setObjectName(QStringLiteral("Lbl_titulo"));
    Lbl_titulo->setAlignment(Qt::AlignCenter);
    Lbl_titulo->setStyleSheet(Theme::textStyle(Theme::White, 20));
    meio->addWidget(Lbl_zn4);
    meio->addWidget(Lbl_titulo);

    h->addWidget(Sbt_voltar);
    h->addLayout(meio, 1);
    h->addWidget(Sbt_salvar);
    // Relies on the root QVBoxLayout that the constructor creates before calling this.
    static_cast<QVBoxLayout *>(layout())->addWidget(cabecalho);

    connect(Sbt_voltar, &QToolButton::clicked, this, [this] { Sbt_voltarClick(); });
    connect(Sbt_salvar, &QToolButton::clicked, this, [this] { Sbt_salvarClick(); });
}

// ---------------------------------------------------------------------------------------
// Opening

bool TFrm_edicao::Editar(QObject *obj, TTipoCampo Tipo_campo, const QString &titulo,
    const QString &textprompt, const QString &texto_padrao, bool ind_obrigatorio, const QString &tam_max,
    TExecuteOnClose ExecuteOnClose)
{
    // Check the arguments first: a refused opening leaves the editor as it was.
    const std::optional<Abertura> abertura = Verifica_Argumentos(Tipo_campo, texto_padrao, tam_max);
    // Nothing has been stored yet at this point, so an edit that is already open keeps its object
    // and callback.
    if (!abertura)
        return false;

    // Each accepted opening gets a new number; Sbt_salvarClick compares it after the callback to
    // find out whether the callback reopened the editor.
    ++geracao;
    objeto = obj;
    // A previous callback that was never confirmed is replaced here and will never run.
    ProcExecuteOnClose = std::move(ExecuteOnClose);
    obrigatorio = ind_obrigatorio;
    tipo = Tipo_campo;
    Mostra_Editor(*abertura, titulo, textprompt, texto_padrao, tam_max);
    return true;
}

std::optional<TFrm_edicao::Abertura> TFrm_edicao::Verifica_Argumentos(
    TTipoCampo Tipo_campo, const QString &texto_padrao, const QString &tam_max)
{
    Abertura a;
    switch (Tipo_campo) {
    case TTipoCampo::Edit: {
        // A leading 'm' or 'M' sets lower or upper case and is removed before the length is read:
        // "M30" gives caixa 1 and maximo 30, "30" gives caixa 0, and "x30" is refused.
        QString resto = tam_max;
        if (resto.startsWith(QLatin1Char('m')))
            a.caixa = -1;
        else if (resto.startsWith(QLatin1Char('M')))
            a.caixa = 1;
        if (a.caixa != 0)
            resto.remove(0, 1);
        if (!lerInteiro(resto, &a.maximo))
            return std::nullopt;
        break;
    }
    case TTipoCampo::Senha:
    case TTipoCampo::Memo:
        if (!lerInteiro(tam_max, &a.maximo))
            return std::nullopt;
        break;
    case TTipoCampo::Data:
        // An empty default or either all-zero form leaves dataInicial invalid, which means the
        // calendar opens without a default date.
        if (!texto_padrao.isEmpty() && texto_padrao != QLatin1String("00/00/0000")
            && texto_padrao != QLatin1String("0000-00-00")) {
            a.dataInicial = QDate::fromString(texto_padrao.left(10), QStringLiteral("yyyy-MM-dd"));
            // Only the first ten characters are parsed, so text that goes on after the date is
            // accepted; text shorter than ten characters is refused even when it parses.
            if (texto_padrao.size() < 10 || !a.dataInicial.isValid())
                return std::nullopt;
        }
        break;
    case TTipoCampo::Valor:
    case TTipoCampo::Inteiro:
    case TTipoCampo::Moeda:
        // A blank default leaves valorInicial at 0.0. Otherwise it has to be a finite regional
        // number that fits the display.
        if (!texto_padrao.trimmed().isEmpty()
            && (!lerNumero(texto_padrao, &a.valorInicial)
                || !zn4::teclado::cabeNoVisor(Tipo_campo, a.valorInicial)))
            return std::nullopt;
        break;
    }
    return a;
}

void TFrm_edicao::Mostra_Editor(const Abertura &a, const QString &titulo, const QString &textprompt,
    const QString &texto_padrao, const QString &tam_max)
{
    // Hiding every layout first keeps the previous kind's layout from staying on screen next to
    // the new one.
    for (QWidget *w : layouts())
        w->hide();
    QWidget *foco = nullptr;
    switch (tipo) {
    case TTipoCampo::Edit:
    case TTipoCampo::Senha:
    case TTipoCampo::Memo:
        Lbl_titulo->setText(titulo);
        foco = m_texto->abre(tipo, a.maximo, a.caixa, textprompt, texto_padrao);
        break;
    case TTipoCampo::Data:
        Lbl_titulo->setText(titulo);
        Lyt_calendario->show();
        foco = Lyt_calendario->abre(a.dataInicial, tam_max);
        break;
    case TTipoCampo::Valor:
    case TTipoCampo::Inteiro:
    case TTipoCampo::Moeda:
        Lyt_valor->show();
        // The keypad's abre gives back the title without its calculator marker. Because foco stays
        // null, the window itself takes the focus, so its key handlers receive the typed digits.
        Lbl_titulo->setText(Lyt_valor->abre(tipo, a.valorInicial, titulo, textprompt, tam_max));
        break;
    }

    // An editor that is already open is only raised and keeps its position; it is centred only
    // when it is shown again.
    if (isVisible()) {
        raise();
    } else {
        Centralizar();
        show();
    }
    activateWindow();
    if (foco)
        foco->setFocus();
    else
        setFocus();
}

// Centres on the target's window when the target is a visible widget in another window, and on the
// primary screen's available area otherwise. Example: an owner frame centred at (300, 450) and an
// editor of 360x640 give a move to (120, 130). With no screen, the position is left as it is.
void TFrm_edicao::Centralizar()
{
    QWidget *dono = nullptr;
    if (auto *w = qobject_cast<QWidget *>(objeto.data()))
        dono = w->window();
    if (dono && dono != this && dono->isVisible()) {
        const QRect g = dono->frameGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

// ---------------------------------------------------------------------------------------
// Confirm and back

QString TFrm_edicao::valorVisivel() const
{
    // A text value from m_texto takes precedence. Otherwise the value comes from whichever of the
    // calendar or keypad is shown within the form, and it is empty when neither is.
    if (const std::optional<QString> texto = m_texto->valor())
        return *texto;
    if (Lyt_calendario->isVisibleTo(this))
        return Lyt_calendario->valor();
    if (Lyt_valor->isVisibleTo(this))
        return Lyt_valor->valor();
    return QString();
}

void TFrm_edicao::Sbt_salvarClick()
{
    // Ignores a confirmation that arrives while the window is hidden, such as a late confirmado
    // signal.
    if (!isVisible())
        return;
    const QString valor = valorVisivel();
    // A required field left empty is not written: the dialog explains why and the edit stays open.
    if (obrigatorio && valor.isEmpty()) {
        fancy->Show(TIconDialog::Info, QStringLiteral("Informação"),
            QStringLiteral("Esse campo e obrigatório."), QStringLiteral("OK"));
        return;
    }
    // Only a QLabel target receives the text. A target deleted in the meantime reads as null, both
    // here and as the argument of the callback.
    if (auto *label = qobject_cast<QLabel *>(objeto.data())) {
        // In the ISO date case the full value goes to the label's TagString and only the short
        // form is shown.
        if (Lyt_calendario->isVisibleTo(this) && Lyt_calendario->emIso()) {
            zn4SetTagString(label, valor);
            label->setText(TEditorData::textoCurto(valor));
        } else {
            label->setText(valor);
        }
    }
    // The opening number and a guarded pointer are taken before the callback, so that afterwards
    // the code can tell whether the editor was destroyed or reopened.
    const unsigned esta = geracao;
    QPointer<TFrm_edicao> self(this);
    if (ProcExecuteOnClose) {
        // Copy: the callback may open another edit, which replaces the stored one.
        TExecuteOnClose cb = ProcExecuteOnClose;
        cb(objeto.data());
    }
    // A callback that opened another edit keeps the editor up for it.
    if (self && geracao == esta)
        hide();
}

void TFrm_edicao::Sbt_voltarClick()
{
    // Going back writes nothing and does not run the callback; the stored callback stays until the
    // next Editar replaces it.
    hide();
}

void TFrm_edicao::closeEvent(QCloseEvent *event)
{
    // Closing the window is going back: nothing is written, no callback runs.
    event->accept();
}

void TFrm_edicao::keyPressEvent(QKeyEvent *event)
{
    // Escape always goes back. Enter confirms only on the keypad or the calendar; in the other
    // kinds it is passed on to the base class.
    if (event->key() == Qt::Key_Escape) {
        Sbt_voltarClick();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (Lyt_valor->isVisibleTo(this) || Lyt_calendario->isVisibleTo(this))) {
        Sbt_salvarClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrm_edicao::keyReleaseEvent(QKeyEvent *event)
{
    // Only while the keypad is shown: Backspace deletes the last digit and a single character '0'
    // to '9' types it. Every other key release goes on to the base class.
    if (Lyt_valor->isVisibleTo(this)) {
        if (event->key() == Qt::Key_Backspace) {
            Lyt_valor->Apagar_Digito();
            return;
        }
        const QString t = event->text();
        if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9')) {
            Lyt_valor->Digitar_Tecla(t);
            return;
        }
    }
    QWidget::keyReleaseEvent(event);
}
