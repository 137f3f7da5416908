/*
 * Builds the three text layouts as children of the window and, per opening, shows one and fills
 * it. The object is a QObject parented to the window, so it lives as long as the layouts; abre
 * picks the layout by field type and sets its limits, and valor later reads whichever layout is
 * visible. Enter in either line edit is forwarded as confirmado.
 */
#include "TEditorTexto.h"

#include "Theme.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

TEditorTexto::TEditorTexto(QWidget *janela)
    : QObject(janela)
    , m_janela(janela)
    , m_estilo(Theme::editBoxStyle(
          QStringLiteral("QLineEdit, QPlainTextEdit"), Theme::EditorBorder, Theme::Brand, 1, 6, 10, 17))
{
    Lyt_texto = buildLinha(QStringLiteral("Lyt_texto"), QStringLiteral("Edt_texto"), &Edt_texto);
    Edt_texto->setAccessibleName(QStringLiteral("Valor"));
    // Only the plain line applies the case rule, on every edit.
    connect(Edt_texto, &QLineEdit::textChanged, this, [this] { Aplicar_Caixa_Texto(); });
    Lyt_senha = buildLinha(QStringLiteral("Lyt_senha"), QStringLiteral("Edt_senha"), &Edt_senha);
    Edt_senha->setEchoMode(QLineEdit::Password);
    Edt_senha->setAccessibleName(QStringLiteral("Senha"));
    Lyt_memo = buildMemo();
}

QWidget *TEditorTexto::buildLinha(const QString &lyt, const QString &edt, QLineEdit **out)
{
    auto *w = new QWidget(m_janela);
    w->setObjectName(lyt);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto *e = new QLineEdit(w);
    e->setObjectName(edt);
    e->setFixedHeight(48);
    e->setStyleSheet(m_estilo);
    l->addWidget(e);
    connect(e, &QLineEdit::returnPressed, this, &TEditorTexto::confirmado);
    *out = e;
    return w;
}

QWidget *TEditorTexto::buildMemo()
{
    auto *memo = new QWidget(m_janela);
    memo->setObjectName(QStringLiteral("Lyt_memo"));
    auto *l = new QVBoxLayout(memo);
    l->setContentsMargins(0, 0, 0, 0);
    Edt_memo = new QPlainTextEdit(memo);
    Edt_memo->setObjectName(QStringLiteral("Edt_memo"));
    Edt_memo->setAccessibleName(QStringLiteral("Texto"));
    Edt_memo->setFixedHeight(Theme::EditorMemoHeight);
    Edt_memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Edt_memo->setStyleSheet(m_estilo + QStringLiteral("QPlainTextEdit { font-size: 14px; }"));
    Edt_memo->setTabChangesFocus(true);
    l->addWidget(Edt_memo);
    // A memo box has no length limit of its own: cut what goes past it.
    connect(Edt_memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Edt_memo->toPlainText();
        if (memoMax > 0 && t.size() > memoMax) {
            // Signals are blocked while the text is cut, so this handler does not run again for
            // its own change; the cursor is put back at the end, where typing continues.
            QSignalBlocker b(Edt_memo);
            Edt_memo->setPlainText(t.left(memoMax));
            Edt_memo->moveCursor(QTextCursor::End);
        }
    });
    return memo;
}

QWidget *TEditorTexto::abre(
    TTipoCampo tipo, int maximo, int caixa, const QString &textprompt, const QString &texto_padrao)
{
    switch (tipo) {
    case TTipoCampo::Edit:
        Lyt_texto->show();
        // The case is stored before setText, so the textChanged handler can already apply it to
        // the default text; the direct call below applies it either way.
        caixaTexto = caixa;
        Edt_texto->setPlaceholderText(textprompt);
        // 0 means no limit, given as 32767, QLineEdit's own default maximum.
        Edt_texto->setMaxLength(maximo > 0 ? maximo : 32767);
        Edt_texto->setText(texto_padrao);
        Aplicar_Caixa_Texto();
        return Edt_texto;
    case TTipoCampo::Senha:
        Lyt_senha->show();
        Edt_senha->setPlaceholderText(textprompt);
        Edt_senha->setMaxLength(maximo > 0 ? maximo : 32767);
        Edt_senha->setText(texto_padrao);
        return Edt_senha;
    // Any type other than Edit and Senha opens the memo.
    default:
        Lyt_memo->show();
        // 0 keeps the memo unlimited, as the cut only runs for a positive maximum.
        memoMax = maximo;
        Edt_memo->setPlainText(texto_padrao);
        Edt_memo->moveCursor(QTextCursor::End);
        return Edt_memo;
    }
}

std::optional<QString> TEditorTexto::valor() const
{
    // isVisibleTo is relative to the window, so the answer holds before the window itself is
    // shown; the first visible layout in this order wins.
    if (Lyt_texto->isVisibleTo(m_janela))
        return Edt_texto->text();
    if (Lyt_senha->isVisibleTo(m_janela))
        return Edt_senha->text();
    if (Lyt_memo->isVisibleTo(m_janela))
        return Edt_memo->toPlainText();
    return std::nullopt;
}

void TEditorTexto::Aplicar_Caixa_Texto()
{
    if (caixaTexto == 0)
        return;
    const QString t = Edt_texto->text();
    const QString novo = caixaTexto > 0 ? t.toUpper() : t.toLower();
    if (novo == t)
        return;
    const int pos = Edt_texto->cursorPosition();
    QSignalBlocker b(Edt_texto);
    // Case mapping can lengthen text, so the result is cut to the maximum length; signals are
    // blocked so the rewrite does not call this method again.
    Edt_texto->setText(novo.left(Edt_texto->maxLength()));
    // The cursor keeps its place, clamped to the new length: "abc" with the cursor at 3 becomes
    // "ABC" with it still at 3.
    Edt_texto->setCursorPosition(qMin(pos, Edt_texto->text().size()));
}
