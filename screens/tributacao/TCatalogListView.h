#pragma once

// The list of a catalogue page. It carries the page marker (integer tag) and the busy flag
// (text tag), freezes painting during a batch update, reports each repaint (the paging
// trigger) and reports clicks together with the item object under the pointer.

#include <QListView>

class TCatalogListView : public QListView
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(QString TagString READ tagString WRITE setTagString)
public:
    explicit TCatalogListView(QWidget *parent = nullptr);

    // Page marker: the last page requested, or -1 once paging has ended.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Busy flag: "S" while a query of this list runs.
    QString tagString() const { return m_tagString; }
    void setTagString(const QString &s) { m_tagString = s; }

    // Batch update: the list does not repaint until the outermost batch ends.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updating > 0; }

    // The point (view-port coordinates) of an object of the item at `row`, for tests and
    // keyboard use.
    QPoint objectCentre(int row, int object) const;

signals:
    void painted();
    // A click on an item: its row and the object under the pointer (TCatalogObject).
    void itemClickEx(int row, int object);

protected:
    // A photo arriving repaints the photo's box only, not the whole item with its texts.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = QList<int>()) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Photos are decoded on a worker ahead of the paint that shows them, never in it.
    void prepareThumbs();

    int m_tag = 0;
    QString m_tagString;
    int m_updating = 0;
};
