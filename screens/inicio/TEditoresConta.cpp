/*
 * Opens the shared field editor on a label of the account form and, for the password, phone and
 * postal code, hooks a check that runs when the editor closes. The check gets the label back as
 * Sender and either masks its text, or clears it and emits invalido.
 */
#include "TEditoresConta.h"

#include "TValidacao.h"
#include "edicao/TFrm_edicao.h"

#include <QLabel>
#include <QPointer>

TEditoresConta::TEditoresConta(QObject *parent)
    : QObject(parent)
{
}

void TEditoresConta::Abrir_Editor(QLabel *destino, TTipoCampo tipo, const QString &titulo,
    const QString &prompt, const QString &tam, Retorno retorno)
{
    // The editor window is created on first use and reused for every field after that.
    if (!Frm_edicao)
        Frm_edicao = new TFrm_edicao();
    // The password editor opens with the real password, not the asterisks of the row, so
    // that confirming it unchanged keeps it.
    const QString inicial = retorno == Senha ? zn4TagString(destino) : destino->text();
    using Verificacao = void (TEditoresConta::*)(QObject *);
    // Nada picks no check, so aoFechar stays empty and the confirmed text is left as it is.
    const Verificacao verificacao = retorno == Senha ? &TEditoresConta::Mascara_Senha
        : retorno == Celular                         ? &TEditoresConta::Valida_Celular
        : retorno == Cep                             ? &TEditoresConta::Valida_Cep
                                                     : nullptr;
    TExecuteOnClose aoFechar;
    if (verificacao) {
        // The editor may outlive this object; the guarded pointer makes a close after that do
        // nothing.
        QPointer<TEditoresConta> self(this);
        aoFechar = [self, verificacao](QObject *Sender) {
            if (self)
                (self.data()->*verificacao)(Sender);
        };
    }
    Frm_edicao->Editar(destino, tipo, titulo, prompt, inicial, false, tam, aoFechar);
}

void TEditoresConta::Mascara_Senha(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l)
        return;
    const QString senha = l->text();
    // The clear password goes into the label's tag and the text becomes one asterisk per
    // character, e.g. "abc1" shows "****"; Abrir_Editor reads the tag back the next time the field
    // opens.
    zn4SetTagString(l, senha);
    l->setText(QString(senha.size(), QLatin1Char('*')));
}

void TEditoresConta::Valida_Celular(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l || zn4::validacao::celularValido(l->text()))
        return;
    // A value that fails is erased before the message is emitted, so the form never keeps it.
    l->clear();
    emit invalido(QStringLiteral("Campo \"Celular\" inválido."));
}

void TEditoresConta::Valida_Cep(QObject *Sender)
{
    auto *l = qobject_cast<QLabel *>(Sender);
    if (!l || zn4::validacao::cepValido(l->text()))
        return;
    l->clear();
    emit invalido(QStringLiteral("Campo \"Cep\" inválido."));
}
