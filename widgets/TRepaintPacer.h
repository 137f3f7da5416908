#pragma once
// Paints a text field once for a burst of keys typed faster than a display shows frames.
// A barcode scanner types a digit every few milliseconds: painting the field for each of
// them costs the UI thread more than the whole scan's other work, and no screen shows more
// than one of those states per frame. The first key of a burst shows at once; while the next
// keys come less than a frame apart the field's repaints are held, and the field is painted
// once, with everything typed, when the keys stop for a frame, when Enter ends the scan, or
// when the field loses the keyboard or is hidden. A person typing sees every key at once.
// In a line edit the burst's digits after the first are inserted straight into the text:
// QLineEdit matches every key against each of the platform's standard shortcuts twice (when
// the shortcut map asks whether it wants the key, and when it handles it), half of a scan's
// key handling; a digit with no modifier (but the keypad's) is no shortcut and is inserted
// as typed. A read-only edit and every other key take the edit's own path.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QKeyEvent;
class QLineEdit;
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
    bool inBurst() const;
    bool insertsDigits() const;
    bool insertDigit(QKeyEvent *event);
    void hold();
    void release();

    QWidget *m_field;
    QLineEdit *m_edit; // the field, when it is a line edit
    QElapsedTimer m_lastKey;
    QTimer m_release;
    bool m_holding = false;
};
