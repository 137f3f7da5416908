#pragma once

#include <QWidget>

class TClickLabel;

// The start screen's welcome tab (Tab_inicio): the brand colour, the logo and the greeting.
// A tap on the logo asks for the login tab.
class TAbaBoasVindas : public QWidget
{
    Q_OBJECT
public:
    explicit TAbaBoasVindas(QWidget *parent = nullptr);

signals:
    void logoClicado();

private:
    TClickLabel *Img_tab1_logo = nullptr;
};
