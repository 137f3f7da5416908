#include "TRepaintPacer.h"

#include "Theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

TRepaintPacer::TRepaintPacer(QWidget *field)
    : QObject(field)
    , m_field(field)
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
    case QEvent::KeyPress: {
        const auto *ke = static_cast<QKeyEvent *>(event);
        // Enter ends a scan: the whole code is painted in the pass that shows what Enter does.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            release();
        else if (m_lastKey.isValid() && m_lastKey.elapsed() < Theme::DisplayFrame)
            hold();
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
