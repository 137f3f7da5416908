#include "TGravacaoConta.h"

#include "TAbaConta.h"
#include "TControleInicio.h"
#include "TFancyDialog.h"
#include "TLoading.h"
#include "TUsuario.h"
#include "ZnError.h"

TGravacaoConta::TGravacaoConta(TAbaConta *aba)
    : QObject(aba)
    , m_aba(aba)
{
}

void TGravacaoConta::liga(TFancyDialog *dialogo, TControleInicio *controle)
{
    fancy = dialogo;
    m_controle = controle;
}

void TGravacaoConta::Erro(const QString &mensagem)
{
    fancy->Show(TIconDialog::Error, QStringLiteral("Erro"), mensagem, QStringLiteral("OK"));
}

void TGravacaoConta::Sbt_tab3_salvarClick()
{
    if (m_controle->gravacaoEmCurso())
        return;
    const QString pergunta = m_aba->linhaSenhaVisivel()
        ? QStringLiteral("Deseja atualizar as configurações feitas?")
        : QStringLiteral("Deseja salvar as configurações feitas?");
    fancy->Show(
        TIconDialog::Question, QStringLiteral("Confirmação"), pergunta, QStringLiteral("Sim"),
        [this](QObject *) { ClikSim_Atualiza_Config(); }, QStringLiteral("Não"));
}

void TGravacaoConta::ClikSim_Atualiza_Config()
{
    // The overlay keeps the mouse away while a save runs, not the keyboard: a second
    // "Sim" then sends nothing.
    if (m_controle->gravacaoEmCurso())
        return;
    const QString falta = m_aba->faltando();
    if (!falta.isEmpty())
        return Erro(falta);
    const TUsuario u = m_aba->usuario();
    TLoading::Show(m_aba->window(), QStringLiteral("Gravando Usuário"));
    m_controle->grava(
        u, [this](bool ok, const QString &erro, bool gravou) { Fim_Grava_Usuario(ok, erro, gravou); });
}

void TGravacaoConta::Fim_Grava_Usuario(bool ok, const QString &erro, bool gravou)
{
    TLoading::Hide();
    if (!ok || !gravou) {
        // Not saved: either the request failed, or the connectivity check stopped it.
        fancy->Show(TIconDialog::Error, QStringLiteral("Erro na Gravação do Usuário"),
            ok ? zn4::msg::internet() : erro, QStringLiteral("OK"));
        return;
    }
    QString mensagem = m_aba->modoCriacao()
        ? QStringLiteral("Configurações salvas com sucesso. Senha de acesso enviada "
                         "no e-mail cadastrado. Verifique a caixa de Spam.")
        : QStringLiteral("Configurações salvas com sucesso.");
    // The server has the account: a settings file that cannot be written must not make the
    // save look failed (a second try would find the e-mail taken). The user is told what this
    // computer did not keep.
    try {
        TControleInicio::lembraCadastro(m_aba->email());
    } catch (const ZnError &e) {
        mensagem
            += QStringLiteral(" Mas o e-mail e a opção de fotos não puderam ser gravados neste computador: ")
            + e.message();
    }
    fancy->Show(TIconDialog::Success, QStringLiteral("Sucesso"), mensagem, QStringLiteral("OK"));
    emit gravado();
}
