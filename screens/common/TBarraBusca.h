#pragma once
// The search bar of the consultation window's four search pages (product and the three
// catalogues): a band holding a white rounded field with the search icon, the edit and a
// dark "Buscar" pill. Every page gets the same look from here; the page names the controls
// and connects the edit and the button itself.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

class TBarraBusca : public QWidget
{
    Q_OBJECT

public:
    struct Nomes
    {
        QString barra; // the band
        QString campo; // the rounded field
        QString icone; // the search icon
        QString edit;
        QString botao;
    };

    TBarraBusca(const Nomes &nomes, const QString &dica, const QString &nomeAcessivel, QWidget *parent);

    QWidget *campo() const { return m_campo; }
    QLineEdit *edit() const { return m_edit; }
    QPushButton *botao() const { return m_botao; }

    // Puts a small control (the camera) between the search icon and the edit.
    void adicionaAntesDoEdit(QWidget *controle);

private:
    QWidget *m_campo = nullptr;
    QHBoxLayout *m_linha = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_botao = nullptr;
};
