#pragma once
// Shows a working table in a grid. The model holds its own copy of the table: a screen
// loads a fresh TDataset in a background task and hands it over with setDataset on the UI
// thread, which resets the grid in one step.
#include "data/TDataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

namespace ovreta {

class TDatasetModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit TDatasetModel(QObject* parent = nullptr);
    explicit TDatasetModel(TDataset dataset, QObject* parent = nullptr);

    const TDataset& dataset() const { return m_data; }
    // Replaces the rows (and the fields) shown; the current row becomes the new table's.
    void setDataset(TDataset dataset);

    // Which fields the grid shows, in order; empty (the default) shows every field.
    // Unknown names are skipped.
    void setColumns(const QStringList& fieldNames);
    // Header text of a field; without one the header is the field's name.
    void setCaption(const QString& field, const QString& caption);

    QString fieldAt(int column) const;         // "" outside the columns
    int columnOf(const QString& field) const;  // -1 when not shown

    // The current row of the table, for the grid's selection and the screen's buttons.
    int currentRow() const { return m_data.currentRow(); }
    void setCurrentRow(int row);
    bool locate(const QString& field, const QVariant& value);  // moves the current row
    QVariant currentValue(const QString& field) const { return m_data.fieldByName(field); }
    QModelIndex currentIndex(int column = 0) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the field's display text; EditRole and Qt::UserRole: the typed value;
    // TextAlignmentRole: numbers to the right.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  Q_SIGNALS:
    void currentRowChanged(int row);

  private:
    int fieldIndexOf(int column) const;
    void rebuildColumns();

    TDataset m_data;
    QStringList m_wanted;    // as given to setColumns
    QVector<int> m_columns;  // field index of each shown column
    QHash<QString, QString> m_captions;
};

}  // namespace ovreta
