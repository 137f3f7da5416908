#pragma once
// The field editor's date layout: a strip of the twelve months beside a year box that never
// passes the current year, over a calendar; strip and calendar follow each other.

#include <QDate>
#include <QString>
#include <QWidget>

#include <array>

class QCalendarWidget;
class QLabel;
class TClickLabel;

class TEditorData : public QWidget
{
    Q_OBJECT

public:
    explicit TEditorData(QWidget *parent = nullptr);

    // The twelve month abbreviations, January first.
    static const std::array<QString, 12> &mesesAbreviados();
    // "2024-03-05" as a label shows it: "05 Mar 2024".
    static QString textoCurto(const QString &iso);

    // Sets the layout up for an opening: `dataInicial` (today when invalid), and the format
    // `tam_max` asks for ("99": yyyy-mm-dd). Returns the control that takes the keyboard.
    QWidget *abre(const QDate &dataInicial, const QString &tam_max);
    // The chosen date in the format of the opening.
    QString valor() const;
    // The opening asked for yyyy-mm-dd: the caller's label keeps it and shows textoCurto.
    bool emIso() const;

private:
    QWidget *buildMeses();

    void Rct_mesClick(int mes);
    void Lyt_ano_maisClick();
    void Lyt_ano_menosClick();
    void Edt_calendarioChange();

    void Marcar_Mes(int mes);
    void Limitar_Ano(int limite);
    void Ajustar_Data(int mes);
    int anoCaixa() const;
    void setAnoCaixa(int ano);

    QCalendarWidget *Edt_calendario = nullptr;
    std::array<QLabel *, 12> Lbl_mes {};
    std::array<TClickLabel *, 12> Rct_mes {};
    QLabel *Lbl_ano_valor = nullptr;
    TClickLabel *Lyt_ano_mais = nullptr, *Lyt_ano_menos = nullptr;
};
