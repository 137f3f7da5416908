#include "TRepaintPacer.h"

#include "Theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isPlainDigit(const QKeyEvent *ke)
{
    return ke->key() >= Qt::Key_0 && ke->key() <= Qt::Key_9
        && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && ke->text().size() == 1
        && ke->text().at(0).unicode() == ke->key();
}

} // namespace

TRepaintPacer::TRepaintPacer(QWidget *field)
    : QObject(field)
    , m_field(field)
    , m_edit(qobject_cast<QLineEdit *>(field))
{
    m_release.setSingleShot(true);
    m_release.setInterval(Theme::DisplayFrame);
    connect(&m_release, &QTimer::timeout, this, &TRepaintPacer::release);
    field->installEventFilter(this);
}

bool TRepaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The edit would take the digit as text: no shortcut is looked for.
        if (inBurst() && insertsDigits() && isPlainDigit(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Enter ends a scan: the whole code is painted in the pass that shows what Enter does.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            release();
        } else if (inBurst()) {
            hold();
            m_lastKey.restart();
            return insertDigit(ke);
        }
        m_lastKey.restart();
        break;
    }
    case QEvent::FocusOut:
    case QEvent::Hide:
        release();
        break;
    default:
        break;
    }
    return false;
}

bool TRepaintPacer::inBurst() const
{
    return m_lastKey.isValid() && m_lastKey.elapsed() < Theme::DisplayFrame;
}

bool TRepaintPacer::insertsDigits() const
{
    return m_edit && !m_edit->isReadOnly();
}

// Inserts a burst's digit as the edit would (over the selection, within the maximum length and
// the validator); false for any other key, which the edit handles.
bool TRepaintPacer::insertDigit(QKeyEvent *event)
{
    if (!insertsDigits() || !isPlainDigit(event))
        return false;
    m_edit->insert(event->text());
    event->accept();
    return true;
}

void TRepaintPacer::hold()
{
    m_release.start(); // a frame after the last key of the burst
    if (m_holding)
        return;
    m_holding = true;
    m_field->setUpdatesEnabled(false);
}

void TRepaintPacer::release()
{
    m_release.stop();
    if (!m_holding)
        return;
    m_holding = false;
    m_field->setUpdatesEnabled(true); // paints the field as it now stands
}
