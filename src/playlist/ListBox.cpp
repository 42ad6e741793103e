/*
 * Wraps QListWidget with index-based calls and keeps m_counts, a hash from each text to how many
 * rows hold it, in step with the model's insert, remove, reset and data-change signals. Removals
 * are counted from rowsAboutToBeRemoved, while the items still exist; insertions are counted after
 * the rows arrive. holds() reads the hash alone, and indexOf uses it to turn away absent texts
 * before walking the rows.
 */
#include "playlist/ListBox.h"

#include "controls/listScrollbar.h"

#include <QAbstractItemModel>
#include <QScrollBar>

ListBox::ListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    QAbstractItemModel *m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { countRows(first, last, 1); });
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { countRows(first, last, -1); });
    // A reset drops the whole tally and recounts the rows there afterwards; on an empty list last
    // is -1, so the loop runs zero times.
    connect(m, &QAbstractItemModel::modelReset, this, [this] { m_counts.clear(); countRows(0, count() - 1, 1); });
    // A changed text: recount from scratch only for the rows that changed.
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
        // An empty roles list means any role may have changed, so only a change that cannot touch
        // the text is skipped.
        if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
            return;
        m_counts.clear();
        countRows(0, count() - 1, 1);
    });
}

// The model is deleted with the list's children, after this object stopped
// being a ListBox, and it announces a reset on its way out.
ListBox::~ListBox()
{
    model()->disconnect(this);
}

void ListBox::countRows(int first, int last, int delta)
{
    // Adds or subtracts one per row, and a text whose count reaches zero is erased so holds()
    // turns false. Example: two rows "a" give {a:2}; removing one leaves {a:1}, removing the other
    // drops the key.
    for (int i = first; i <= last; ++i) {
        const QListWidgetItem *it = item(i);
        // A row with no item is left out of the count.
        if (!it)
            continue;
        const QString text = it->text();
        auto found = m_counts.find(text);
        if (delta > 0) {
            if (found == m_counts.end())
                m_counts.insert(text, 1);
            else
                ++found.value();
        } else if (found != m_counts.end() && --found.value() <= 0) {
            m_counts.erase(found);
        }
    }
}

void ListBox::AddItem(const QString &text, int index)
{
    // An index out of range, the default -1 included, appends; an index equal to count() also
    // lands at the end.
    if (index < 0 || index > count())
        addItem(text);
    else
        insertItem(index, text);
}

void ListBox::RemoveItem(int index)
{
    if (index >= 0 && index < count())
        delete takeItem(index);
}

void ListBox::Clear()
{
    clear();
}

QString ListBox::List(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

void ListBox::setList(int index, const QString &text)
{
    if (QListWidgetItem *it = item(index))
        it->setText(text);
}

void ListBox::setListIndex(int index)
{
    // Moves the focus row without changing which rows are selected.
    setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

bool ListBox::Selected(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->isSelected();
}

void ListBox::setSelected(int index, bool on)
{
    // The state is set only when it differs from the current one.
    if (QListWidgetItem *it = item(index))
        if (it->isSelected() != on)
            it->setSelected(on);
}

int ListBox::SelCount() const
{
    return int(selectionModel()->selectedRows().size());
}

int ListBox::TopIndex() const
{
    return list_TopIndex(this);
}

void ListBox::setTopIndex(int index)
{
    list_Set_TopIndex(this, index);
}

int ListBox::indexOf(const QString &text) const
{
    // The hash answers a miss without a walk; a hit still scans for the first matching row.
    if (!holds(text))
        return -1;
    for (int i = 0; i < count(); ++i)
        if (item(i)->text() == text)
            return i;
    return -1;
}
