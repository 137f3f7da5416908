#pragma once
// The save of the account tab: the confirmation, the checks of the form, the request and
// what the user is told when it ends.

#include <QObject>
#include <QString>

class TAbaConta;
class TControleInicio;
class TFancyDialog;

class TGravacaoConta : public QObject
{
    Q_OBJECT

public:
    explicit TGravacaoConta(TAbaConta *aba);
    // The start screen's message dialog and background work.
    void liga(TFancyDialog *fancy, TControleInicio *controle);

    // Asks for confirmation; the save starts on "Sim". Nothing while a save runs.
    void Sbt_tab3_salvarClick();
    // The error dialog with `mensagem`.
    void Erro(const QString &mensagem);

signals:
    // A save has ended well: the account is to be read again.
    void gravado();

private:
    void ClikSim_Atualiza_Config();
    void Fim_Grava_Usuario(bool ok, const QString &erro, bool gravou);

    TAbaConta *m_aba;
    TFancyDialog *fancy = nullptr;
    TControleInicio *m_controle = nullptr;
};
