/*
 * Provides two helpers the pages are built from. montaPagina names a page, paints it white and
 * gives it a zero-margin column with the toolbar on top. criaRolagem wraps page content in a
 * frameless white scroll area that resizes the content to fit its width.
 */
#include "TTributacaoPecas.h"

#include "common/TToolbar.h"

#include "Theme.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace zn4::tributacao {

QVBoxLayout *montaPagina(QWidget *pagina, const QString &nome, TToolbar *toolbar)
{
    pagina->setObjectName(nome);
    pagina->setAutoFillBackground(true);
    QPalette pal = pagina->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::White));
    pagina->setPalette(pal);
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(toolbar);
    return col;
}

QScrollArea *criaRolagem(QWidget *parent, QWidget *conteudo)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus); // Tab goes to what it holds; the area scrolls to it
    area->setWidget(conteudo);
    // The viewport is painted as well, since it shows below content shorter than the area.
    area->viewport()->setAutoFillBackground(true);
    QPalette pal = area->viewport()->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(Theme::White));
    area->viewport()->setPalette(pal);
    return area;
}

} // namespace zn4::tributacao
