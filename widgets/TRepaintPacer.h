#pragma once
// Paints a text field once for a burst of keys typed faster than a display shows frames.
// A barcode scanner types a digit every few milliseconds: painting the field for each of
// them costs the UI thread more than the whole scan's other work, and no screen shows more
// than one of those states per frame. The first key of a burst shows at once; while the next
// keys come less than a frame apart the field's repaints are held, and the field is painted
// once, with everything typed, when the keys stop for a frame, when Enter ends the scan, or
// when the field loses the keyboard or is hidden. A person typing sees every key at once.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

class TRepaintPacer : public QObject
{
public:
    // Paces `field`'s repaints; owned by the field.
    explicit TRepaintPacer(QWidget *field);

    bool holding() const { return m_holding; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hold();
    void release();

    QWidget *m_field;
    QElapsedTimer m_lastKey;
    QTimer m_release;
    bool m_holding = false;
};
