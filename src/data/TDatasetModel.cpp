#include "data/TDatasetModel.h"

namespace ovreta {

TDatasetModel::TDatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

TDatasetModel::TDatasetModel(TDataset dataset, QObject* parent)
    : QAbstractTableModel(parent), m_data(std::move(dataset)) {
    rebuildColumns();
}

void TDatasetModel::setDataset(TDataset dataset) {
    beginResetModel();
    m_data = std::move(dataset);
    rebuildColumns();
    endResetModel();
    Q_EMIT currentRowChanged(m_data.currentRow());
}

void TDatasetModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    m_wanted = fieldNames;
    rebuildColumns();
    endResetModel();
}

void TDatasetModel::setCaption(const QString& field, const QString& caption) {
    m_captions.insert(field, caption);
    const int column = columnOf(field);
    if (column >= 0) Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void TDatasetModel::rebuildColumns() {
    m_columns.clear();
    if (m_wanted.isEmpty()) {
        for (int i = 0; i < m_data.fields().size(); ++i) m_columns.append(i);
        return;
    }
    for (const QString& name : m_wanted) {
        const int i = m_data.fieldIndex(name);
        if (i >= 0) m_columns.append(i);
    }
}

int TDatasetModel::fieldIndexOf(int column) const {
    return (column >= 0 && column < m_columns.size()) ? m_columns[column] : -1;
}

QString TDatasetModel::fieldAt(int column) const {
    const int i = fieldIndexOf(column);
    return i < 0 ? QString() : m_data.fields()[i].name;
}

int TDatasetModel::columnOf(const QString& field) const {
    const int i = m_data.fieldIndex(field);
    return i < 0 ? -1 : int(m_columns.indexOf(i));
}

void TDatasetModel::setCurrentRow(int row) {
    const int before = m_data.currentRow();
    m_data.setCurrentRow(row);
    if (m_data.currentRow() != before) Q_EMIT currentRowChanged(m_data.currentRow());
}

bool TDatasetModel::locate(const QString& field, const QVariant& value) {
    const int before = m_data.currentRow();
    const bool found = m_data.locate(field, value);
    if (m_data.currentRow() != before) Q_EMIT currentRowChanged(m_data.currentRow());
    return found;
}

QModelIndex TDatasetModel::currentIndex(int column) const {
    if (m_data.currentRow() < 0 || m_data.currentRow() >= m_data.rowCount()) return {};
    return index(m_data.currentRow(), column);
}

int TDatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_data.rowCount();
}

int TDatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDatasetModel::data(const QModelIndex& index, int role) const {
    const int field = fieldIndexOf(index.column());
    if (!index.isValid() || field < 0 || index.row() >= m_data.rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return m_data.displayTextAt(index.row(), field);
        case Qt::EditRole:
        case Qt::UserRole:
            return m_data.valueAt(index.row(), field);
        case Qt::TextAlignmentRole: {
            const FieldType type = m_data.fields()[field].type;
            if (type == FieldType::Integer || type == FieldType::Float)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        default:
            return {};
    }
}

QVariant TDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const QString name = fieldAt(section);
    if (name.isEmpty()) return {};
    return m_captions.value(name, name);
}

}  // namespace ovreta
