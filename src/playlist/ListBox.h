#pragma once
#include <QHash>
#include <QListWidget>

// The toolkit's list box: entries by index, extended selection, focus row
// (ListIndex) and first visible row (TopIndex). It also keeps a count of its
// texts beside the list, so "does the list hold exactly this text" is one
// hash look-up instead of a walk over 10,000 rows; the count follows every
// change of the list, whichever API made it.
class ListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);
    ~ListBox() override;

    void AddItem(const QString &text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    void setList(int index, const QString &text);

    // The focus row, -1 when there is none.
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    bool Selected(int index) const;
    void setSelected(int index, bool on);
    int SelCount() const;
    int TopIndex() const;
    void setTopIndex(int index);

    // True when an entry's text is exactly `text` (case-sensitive).
    bool holds(const QString &text) const { return m_counts.contains(text); }
    // The first index whose text is exactly `text`, -1 when none.
    int indexOf(const QString &text) const;

private:
    void countRows(int first, int last, int delta);
    QHash<QString, int> m_counts;
};
