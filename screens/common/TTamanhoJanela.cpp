/*
 * Reads and writes a window's size as "<width>x<height>" text in the settings store through the
 * global FDM object; nothing happens when FDM is null or the store throws ZnError.
 */
#include "TTamanhoJanela.h"

#include "TFDM.h"
#include "ZnError.h"

#include <QScreen>
#include <QString>
#include <QWidget>

void Restaura_Tamanho(QWidget &janela, const QString &chave)
{
    if (!FDM)
        return;
    QString valor;
    try {
        valor = FDM->Consulta_TabConfig(chave, QString());
    } catch (const ZnError &) {
        return;
    }
    const QStringList partes = valor.split(QLatin1Char('x'));
    bool okL = false;
    bool okA = false;
    const int largura = partes.value(0).toInt(&okL);
    const int altura = partes.value(1).toInt(&okA);
    // Both parts must parse as integers: "1024x768" gives 1024 and 768, while "1024" or
    // "1024x768x2" is ignored.
    if (partes.size() != 2 || !okL || !okA)
        return;
    QSize tamanho = QSize(largura, altura).expandedTo(janela.minimumSize()).boundedTo(janela.maximumSize());
    if (const QScreen *tela = janela.screen())
        tamanho = tamanho.boundedTo(tela->availableSize()).expandedTo(janela.minimumSize());
    janela.resize(tamanho);
}

void Guarda_Tamanho(const QWidget &janela, const QString &chave)
{
    if (!FDM)
        return;
    const QSize t = janela.size();
    try {
        FDM->Grava_TabConfig(
            chave, QStringLiteral("TEXTO"), QStringLiteral("%1x%2").arg(t.width()).arg(t.height()));
    } catch (const ZnError &) {
        // Kept next time, or never: the window opens at its usual size.
    }
}
