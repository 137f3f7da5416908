// A key typed into a search bar repaints the edit alone: the rounded field under it is not
// painted again (the edit paints its own white), and the field looks as before.
#include "Avisos.h"
#include "common/TBarraBusca.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ContaPinturas : public QObject
{
public:
    int pinturas = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        pinturas += e->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class TstBarraBusca : public QObject
{
    Q_OBJECT

private slots:
    void init() { falhaEmAviso(); }

    void keyRepaintsTheEditAlone()
    {
        QWidget janela;
        janela.resize(400, 80);
        auto *col = new QVBoxLayout(&janela);
        auto *barra
            = new TBarraBusca({ QStringLiteral("barra"), QStringLiteral("campo"), QStringLiteral("lupa"),
                                  QStringLiteral("edit"), QStringLiteral("botao") },
                QStringLiteral("Código de barras"), QStringLiteral("Busca"), &janela);
        col->addWidget(barra);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        barra->edit()->setFocus();
        QTest::qWait(50);

        ContaPinturas campo;
        ContaPinturas edit;
        barra->campo()->installEventFilter(&campo);
        barra->edit()->installEventFilter(&edit);
        QTest::keyClick(janela.windowHandle(), Qt::Key_7);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCOMPARE(barra->edit()->text(), QStringLiteral("7"));
        QVERIFY(edit.pinturas > 0);
        QCOMPARE(campo.pinturas, 0);

        // The edit's white is the field's: no seam between the edit and the field around it.
        const QImage imagem = barra->campo()->grab().toImage();
        const QRect e = barra->edit()->geometry();
        const QPoint dentro(e.right() - 2, e.center().y());
        const QPoint fora(e.right() + 2, e.center().y());
        QCOMPARE(QColor(imagem.pixel(dentro)), QColor(imagem.pixel(fora)));
    }
};

QTEST_MAIN(TstBarraBusca)
#include "tst_barra_busca.moc"
