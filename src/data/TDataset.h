#pragma once
// A working table: typed fields, rows, a current row. A plain value: copy it, load the copy
// in a background task, then swap it in on the UI thread, so no reader sees half a reload.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <initializer_list>

namespace ovreta {

enum class FieldType { Integer, Text, Float, DateTime };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;              // characters, for Text
    QString displayFormat;     // "#,0.00", "#,0.000", "dd/mm/yyyy" or empty
    bool phoneMask = false;    // shown as (00) 00000-0000, stored as digits
};

// v converted to the field's type: qint64, QString, double or QDateTime; a null or invalid v
// gives null. Texts are read as the server writes them (see data/ServerText.h). Throws
// SqlError when v does not convert ("abc" into an integer, "2021-13-45" into a date-time).
QVariant ConvertToField(const FieldDef& field, const QVariant& v);

class TDataset {
public:
    TDataset() = default;
    TDataset(QString tableName, std::initializer_list<FieldDef> fields);
    TDataset(QString tableName, QVector<FieldDef> fields);

    const QString& tableName() const { return m_name; }
    const QVector<FieldDef>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;  // -1 when absent
    const FieldDef& field(const QString& name) const;  // throws SqlError when absent

    // Rows.
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void clear();  // removes every row; the current row becomes -1
    // A new row of nulls at the end, which becomes the current row.
    void append();
    void removeCurrent();

    // Values are QVariant of the field's type (qint64, QString, double, QDateTime) or null.
    QVariant value(int row, const QString& field) const;
    void setValue(int row, const QString& field, const QVariant& v);  // converted to the type

    // Current row.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    bool first();  // false when empty
    bool next();   // false past the last row (current stays on the last, eof() turns true)
    // True on an empty table, with no current row, or after next() ran past the last row;
    // any move (first, last, setCurrentRow, locate, append) clears it.
    bool eof() const { return m_pastEnd || m_current < 0 || m_current >= rowCount(); }
    QVariant fieldByName(const QString& field) const;  // of the current row
    void setField(const QString& field, const QVariant& v);  // on the current row
    QString asString(const QString& field) const;   // current row, "" for null
    qint64 asInt(const QString& field) const;       // current row, 0 for null
    double asFloat(const QString& field) const;     // current row, 0 for null
    // Moves the current row to the first row whose field equals value; false (and the
    // current row unchanged) when there is none.
    bool locate(const QString& field, const QVariant& value);

    // Text of a value as a grid or label shows it (display format, phone mask, dd/mm/yyyy).
    QString displayText(int row, const QString& field) const;

    // By position, for loaders and grid models: column is the index into fields().
    // valueAt gives null outside the table; setValueAt throws SqlError there.
    QVariant valueAt(int row, int column) const;
    void setValueAt(int row, int column, const QVariant& v);  // converted to the type
    QString displayTextAt(int row, int column) const;
    bool last();  // false when empty
    void reserve(int rows) { m_rows.reserve(rows); }

private:
    QString m_name;
    QVector<FieldDef> m_fields;
    QVector<QVector<QVariant>> m_rows;
    int m_current = -1;
    bool m_pastEnd = false;
};

}  // namespace ovreta
