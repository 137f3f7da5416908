#include "TPrograma.h"

#include "HttpClient.h"
#include "TFDM.h"
#include "TKeyboardNavigation.h"
#include "TMemoriaLivre.h"
#include "Tasks.h"
#include "edicao/TFrm_edicao.h"
#include "inicio/TFrm_inicio.h"
#include "produtos/TFrm_produtos.h"
#include "tributacao/TFrm_tributacao.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QResource>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace TPrograma {

QIcon Icone()
{
    // The sizes the window system asks for, drawn from the scalable icon at build time as
    // plain pixels: nothing is decoded or drawn, and no plug-in looked up, before the first
    // window shows.
    QIcon icone;
    const QDir tamanhos(QStringLiteral(":/assets/icone"));
    for (const QString &arquivo : tamanhos.entryList({ QStringLiteral("*.rgba") }, QDir::Files)) {
        const QResource pixels(tamanhos.filePath(arquivo));
        const int lado = QFileInfo(arquivo).completeBaseName().toInt();
        if (lado <= 0 || pixels.compressionAlgorithm() != QResource::NoCompression
            || pixels.size() != qint64(lado) * lado * 4)
            continue;
        icone.addPixmap(QPixmap::fromImage(
            QImage(pixels.data(), lado, lado, lado * 4, QImage::Format_RGBA8888_Premultiplied)));
    }
    return icone;
}

void Define_Icone()
{
    QApplication::setWindowIcon(Icone());
}

bool Instala_Traducoes()
{
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

void Prepara_Processo()
{
    Ajusta_Alocador_De_Memoria();
}

void Cria_Dados()
{
    FDM = new TFDM;
}

void Cria_Janela_Inicial()
{
    // Enter activates the focused button; the focus ring follows the keyboard.
    TKeyboardNavigation::install();
    Frm_inicio = new TFrm_inicio;
}

void Cria_Janelas_Ocultas()
{
    if (!Frm_edicao)
        Frm_edicao = new TFrm_edicao;
    if (!Frm_tributacao)
        Frm_tributacao = new TFrm_tributacao;
    if (!Frm_produtos)
        Frm_produtos = new TFrm_produtos;
}

bool Libera()
{
    delete Frm_produtos;
    delete Frm_tributacao;
    delete Frm_edicao;
    delete Frm_inicio;
    zn4::http::abortAllTransfers();
    // A task that does not stop when told (a settings file another program holds, a long list
    // being checked) is not waited for to its end; it keeps what it reads.
    if (!zn4::waitForTasks(kEsperaTarefasMs))
        return false;
    delete FDM;
    return true;
}

void Sai_Agora(int codigo)
{
    std::fflush(nullptr);
    std::_Exit(codigo);
}

} // namespace TPrograma
