/*
 * Builds the date layout: a strip of twelve clickable month cells and a year box between two
 * arrows, above a calendar. The calendar's selected date is the one value; Edt_calendarioChange,
 * run on every selectionChanged, highlights its month and rewrites the year box from it, capped at
 * the current year. Month clicks and year arrows work the other way: they change the strip or the
 * year box, then Ajustar_Data writes a date into the calendar, which loops back through
 * selectionChanged. abre stores the output format on the calendar's tag, which valor and emIso
 * read later.
 */
#include "TEditorData.h"

#include "TFrm_edicao.h"

#include "TClickLabel.h"
#include "Theme.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

const std::array<QString, 12> &TEditorData::mesesAbreviados()
{
    static const std::array<QString, 12> meses { QStringLiteral("Jan"), QStringLiteral("Fev"),
        QStringLiteral("Mar"), QStringLiteral("Abr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
        QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Set"), QStringLiteral("Out"),
        QStringLiteral("Nov"), QStringLiteral("Dez") };
    return meses;
}

QString TEditorData::textoCurto(const QString &iso)
{
    // The month is clamped before indexing, so a malformed string still picks a name: a month part
    // of "13" shows Dez, and one that does not parse gives 0 and shows Jan.
    const int mes = iso.mid(5, 2).toInt();
    return iso.mid(8, 2) + QLatin1Char(' ') + mesesAbreviados()[size_t(qBound(1, mes, 12) - 1)]
        + QLatin1Char(' ') + iso.left(4);
}

TEditorData::TEditorData(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Lyt_calendario"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    v->addWidget(buildMeses());

    Edt_calendario = new QCalendarWidget(this);
    Edt_calendario->setObjectName(QStringLiteral("Edt_calendario"));
    Edt_calendario->setAccessibleName(QStringLiteral("Calendário"));
    Edt_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Edt_calendario->setGridVisible(false);
    Edt_calendario->setFirstDayOfWeek(Qt::Sunday);
    Edt_calendario->setStyleSheet(Theme::calendarStyle(Theme::BrandDark, 15));
    // The month arrows: the toolbars' white chevrons, not the style's own green arrows.
    const QPixmap voltar = zn4SvgPixmap(QStringLiteral(":/assets/common/voltar.svg"), QSize(20, 20), 3.0);
    // The arrows are found by the calendar's own child names; one that is not found keeps its
    // default icon.
    if (auto *anterior = Edt_calendario->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        anterior->setIcon(QIcon(voltar));
    if (auto *proximo = Edt_calendario->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        proximo->setIcon(QIcon(QPixmap::fromImage(voltar.toImage().mirrored(true, false))));
    Edt_calendario->setMinimumHeight(300);
    v->addWidget(Edt_calendario);
    // Every change of the selected date, from the user or from Ajustar_Data, brings the strip and
    // year box back in step.
    connect(Edt_calendario, &QCalendarWidget::selectionChanged, this, [this] { Edt_calendarioChange(); });
}

QWidget *TEditorData::buildMeses()
{
    auto *faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("Lyt_meses"));
    faixa->setFixedHeight(Theme::EditorMonthStripHeight);
    auto *h = new QHBoxLayout(faixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto *grade = new QGridLayout;
    grade->setSpacing(4);
    for (int m = 1; m <= 12; ++m) {
        auto *botao = new TClickLabel(faixa);
        botao->setObjectName(QStringLiteral("Rct_mes_%1").arg(m, 2, 10, QLatin1Char('0')));
        botao->setProperty("Tag", m);
        botao->setAccessibleName(mesesAbreviados()[size_t(m - 1)]);
        botao->setFocusPolicy(Qt::TabFocus);
        auto *bl = new QVBoxLayout(botao);
        bl->setContentsMargins(0, 0, 0, 0);
        auto *rotulo = new QLabel(mesesAbreviados()[size_t(m - 1)], botao);
        rotulo->setObjectName(QStringLiteral("Lbl_mes_%1").arg(m, 2, 10, QLatin1Char('0')));
        rotulo->setAlignment(Qt::AlignCenter);
        // The inner label lets mouse events through, so clicks land on the TClickLabel cell.
        rotulo->setAttribute(Qt::WA_TransparentForMouseEvents);
        bl->addWidget(rotulo);
        Rct_mes[size_t(m - 1)] = botao;
        Lbl_mes[size_t(m - 1)] = rotulo;
        // Four columns of three: Jan, Mai, Set in the first column.
        grade->addWidget(botao, (m - 1) / 4, (m - 1) % 4);
        // The month number is captured by value, so each cell's click reports its own month.
        connect(botao, &TClickLabel::clicked, this, [this, m] { Rct_mesClick(m); });
    }
    h->addLayout(grade, 1);

    auto *ano = new QVBoxLayout;
    ano->setSpacing(2);
    Lyt_ano_mais = new TClickLabel(faixa);
    Lyt_ano_mais->setObjectName(QStringLiteral("Lyt_ano_mais"));
    Lyt_ano_mais->setAccessibleName(QStringLiteral("Ano seguinte"));
    Lyt_ano_mais->setSvg(QStringLiteral(":/assets/edicao/seta_cima.svg"));
    Lyt_ano_mais->setTint(QColor(Theme::BrandDark));
    Lyt_ano_mais->setFixedSize(80, 28);
    Lbl_ano_valor = new QLabel(faixa);
    Lbl_ano_valor->setObjectName(QStringLiteral("Lbl_ano_valor"));
    Lbl_ano_valor->setAlignment(Qt::AlignCenter);
    Lbl_ano_valor->setFixedSize(80, 40);
    Lbl_ano_valor->setStyleSheet(
        Theme::fillStyle(Theme::BrandDark, 4) + QLatin1Char(' ') + Theme::textStyle(Theme::White, 16, true));
    Lyt_ano_menos = new TClickLabel(faixa);
    Lyt_ano_menos->setObjectName(QStringLiteral("Lyt_ano_menos"));
    Lyt_ano_menos->setAccessibleName(QStringLiteral("Ano anterior"));
    Lyt_ano_menos->setSvg(QStringLiteral(":/assets/edicao/seta_baixo.svg"));
    Lyt_ano_menos->setTint(QColor(Theme::BrandDark));
    Lyt_ano_menos->setFixedSize(80, 28);
    ano->addWidget(Lyt_ano_mais);
    ano->addWidget(Lbl_ano_valor);
    ano->addWidget(Lyt_ano_menos);
    h->addLayout(ano);
    connect(Lyt_ano_mais, &TClickLabel::clicked, this, [this] { Lyt_ano_maisClick(); });
    connect(Lyt_ano_menos, &TClickLabel::clicked, this, [this] { Lyt_ano_menosClick(); });

    return faixa;
}

QWidget *TEditorData::abre(const QDate &dataInicial, const QString &tam_max)
{
    // The format request is stored on the calendar first, so valor and emIso answer by it.
    zn4SetTagString(Edt_calendario, tam_max);
    if (dataInicial.isValid()) {
        Marcar_Mes(dataInicial.month());
        setAnoCaixa(dataInicial.year());
        Limitar_Ano(QDate::currentDate().year());
        Edt_calendario->setSelectedDate(dataInicial);
    } else {
        Edt_calendario->setSelectedDate(QDate::currentDate());
    }
    // The strip follows the calendar also when the date did not change.
    Edt_calendarioChange();
    return Edt_calendario;
}

QString TEditorData::valor() const
{
    const QDate d = Edt_calendario->selectedDate();
    // Day 5 of month 3 of year Y gives "05/03/Y", or "Y-03-05" when the opening asked for "99".
    return emIso() ? d.toString(QStringLiteral("yyyy-MM-dd")) : d.toString(QStringLiteral("dd/MM/yyyy"));
}

bool TEditorData::emIso() const
{
    return zn4TagString(Edt_calendario) == QLatin1String("99");
}

int TEditorData::anoCaixa() const
{
    // The year lives only as the box's text; a text that does not parse reads as 0.
    return Lbl_ano_valor->text().toInt();
}

void TEditorData::setAnoCaixa(int ano)
{
    Lbl_ano_valor->setText(QString::number(ano));
}

void TEditorData::Marcar_Mes(int mes)
{
    // All twelve cells are reset to the muted look first, so at most one stays highlighted; a
    // month outside 1 to 12 leaves none highlighted.
    for (size_t i = 0; i < 12; ++i) {
        Lbl_mes[i]->setStyleSheet(Theme::textStyle(Theme::Muted, 11, false, true));
        Lbl_mes[i]->setProperty("corTexto", QColor(Theme::Muted));
        Rct_mes[i]->setStyleSheet(
            Theme::rule(QStringLiteral("TClickLabel"), Theme::fillStyle(Theme::Pale, 4, true)));
        Rct_mes[i]->setProperty("corFundo", QColor(Theme::Pale));
    }
    if (mes < 1 || mes > 12)
        return;
    const size_t i = size_t(mes - 1);
    Lbl_mes[i]->setStyleSheet(Theme::textStyle(Theme::White, 11, true, true));
    Lbl_mes[i]->setProperty("corTexto", QColor(Theme::White));
    Rct_mes[i]->setStyleSheet(
        Theme::rule(QStringLiteral("TClickLabel"), Theme::fillStyle(Theme::BrandDark, 4, true)));
    Rct_mes[i]->setProperty("corFundo", QColor(Theme::BrandDark));
}

void TEditorData::Limitar_Ano(int limite)
{
    // Below the limit the up arrow stays dark; at or past it the box is pulled back to the limit
    // and the arrow turns pale.
    if (anoCaixa() < limite) {
        Lyt_ano_mais->setTint(QColor(Theme::BrandDark));
    } else {
        setAnoCaixa(limite);
        Lyt_ano_mais->setTint(QColor(Theme::Pale));
    }
}

void TEditorData::Ajustar_Data(int mes)
{
    const QDate atual = Edt_calendario->selectedDate();
    // 0 keeps the month of the selected date, as the year arrows ask.
    if (mes == 0)
        mes = atual.month();
    const int ano = anoCaixa();
    const int dias = QDate(ano, mes, 1).daysInMonth();
    // The day is clamped to the new month's length: the 31st of January moved to Fev in a leap
    // year becomes the 29th of February.
    Edt_calendario->setSelectedDate(QDate(ano, mes, qMin(atual.day(), dias)));
}

void TEditorData::Rct_mesClick(int mes)
{
    Marcar_Mes(mes);
    Ajustar_Data(mes);
}

void TEditorData::Lyt_ano_maisClick()
{
    setAnoCaixa(anoCaixa() + 1);
    // With the box already at the current year Y, Y + 1 is pulled back to Y here, and the date
    // keeps that year.
    Limitar_Ano(QDate::currentDate().year());
    Ajustar_Data(0);
}

void TEditorData::Lyt_ano_menosClick()
{
    setAnoCaixa(anoCaixa() - 1);
    // The up arrow turns dark again, as one year down leaves room to go up; the year has no lower
    // bound here.
    Lyt_ano_mais->setTint(QColor(Theme::BrandDark));
    Ajustar_Data(0);
}

void TEditorData::Edt_calendarioChange()
{
    const QDate d = Edt_calendario->selectedDate();
    Marcar_Mes(d.month());
    setAnoCaixa(d.year());
    // The cap runs after taking the date's year, so a selected later year shows as the current
    // year with a pale up arrow.
    Limitar_Ano(QDate::currentDate().year());
}
