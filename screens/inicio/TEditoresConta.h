#pragma once
// Opens the field editor on a value of the account form and checks what comes back: the
// password is kept behind asterisks, a phone or postal code that fails its check is cleared.

#include "edicao/TTeclado.h"

#include <QObject>
#include <QString>

class QLabel;

class TEditoresConta : public QObject
{
    Q_OBJECT

public:
    // What is done with the value the editor confirms.
    enum Retorno { Nada, Senha, Celular, Cep };

    explicit TEditoresConta(QObject *parent = nullptr);

    // Opens the editor on `destino`, its length given as `tam`.
    void Abrir_Editor(QLabel *destino, TTipoCampo tipo, const QString &titulo, const QString &prompt,
        const QString &tam, Retorno retorno);

signals:
    // A value failed its check and was cleared; `mensagem` tells which.
    void invalido(const QString &mensagem);

private:
    void Mascara_Senha(QObject *Sender);
    void Valida_Celular(QObject *Sender);
    void Valida_Cep(QObject *Sender);
};
