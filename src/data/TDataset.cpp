#include "data/TDataset.h"

#include "data/Format.h"
#include "data/Functions.h"
#include "data/ServerText.h"
#include "data/SqlReply.h"

#include <cmath>

namespace ovreta {

namespace {

[[noreturn]] void fail(const QString& what) { throw SqlError(what.toStdString()); }

bool isWholeType(QMetaType::Type t) {
    switch (t) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

QString regionalGeneral(double v) {
    QString text = QString::number(v, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

}  // namespace

QVariant ConvertToField(const FieldDef& field, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    const auto type = QMetaType::Type(v.metaType().id());
    const bool isText =
        type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar;
    switch (field.type) {
        case FieldType::Text:
            if (type == QMetaType::Double || type == QMetaType::Float)
                return QVariant(QString::number(v.toDouble(), 'g', 15));
            if (type == QMetaType::QDateTime)
                return QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (type == QMetaType::QDate) return QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
            return QVariant(v.toString());
        case FieldType::Integer: {
            if (isWholeType(type) || type == QMetaType::Bool) return QVariant(v.toLongLong());
            if (type == QMetaType::Double || type == QMetaType::Float) {
                const double d = v.toDouble();
                if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
                    return QVariant(qint64(d));
            } else if (isText) {
                if (const auto n = ServerInt(v.toString())) return QVariant(*n);
            }
            fail(QStringLiteral("%1: not an integer: %2").arg(field.name, v.toString().left(40)));
        }
        case FieldType::Float: {
            if (isWholeType(type) || type == QMetaType::Double || type == QMetaType::Float) {
                const double d = v.toDouble();
                if (std::isfinite(d)) return QVariant(d);
            } else if (isText) {
                if (const auto d = ServerFloat(v.toString())) return QVariant(*d);
            }
            fail(QStringLiteral("%1: not a number: %2").arg(field.name, v.toString().left(40)));
        }
        case FieldType::DateTime: {
            if (type == QMetaType::QDateTime && v.toDateTime().isValid()) return QVariant(v.toDateTime());
            if (type == QMetaType::QDate && v.toDate().isValid()) return QVariant(v.toDate().startOfDay());
            if (isText) {
                if (const auto when = ServerDateTime(v.toString())) return QVariant(*when);
            }
            fail(QStringLiteral("%1: not a date-time: %2").arg(field.name, v.toString().left(40)));
        }
    }
    return {};
}

TDataset::TDataset(QString tableName, std::initializer_list<FieldDef> fields)
    : m_name(std::move(tableName)), m_fields(fields) {}

TDataset::TDataset(QString tableName, QVector<FieldDef> fields)
    : m_name(std::move(tableName)), m_fields(std::move(fields)) {}

int TDataset::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name == name) return i;
    }
    return -1;
}

const FieldDef& TDataset::field(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) fail(QStringLiteral("%1 has no field %2").arg(m_name, name));
    return m_fields[i];
}

void TDataset::clear() {
    m_rows.clear();
    m_current = -1;
    m_pastEnd = false;
}

void TDataset::append() {
    m_rows.append(QVector<QVariant>(m_fields.size()));
    m_current = rowCount() - 1;
    m_pastEnd = false;
}

void TDataset::removeCurrent() {
    if (m_current < 0 || m_current >= rowCount()) return;
    m_pastEnd = false;
    m_rows.removeAt(m_current);
    if (m_current >= rowCount()) m_current = rowCount() - 1;
}

QVariant TDataset::value(int row, const QString& name) const {
    const int column = fieldIndex(name);
    if (column < 0) fail(QStringLiteral("%1 has no field %2").arg(m_name, name));
    return valueAt(row, column);
}

void TDataset::setValue(int row, const QString& name, const QVariant& v) {
    const int column = fieldIndex(name);
    if (column < 0) fail(QStringLiteral("%1 has no field %2").arg(m_name, name));
    setValueAt(row, column, v);
}

QVariant TDataset::valueAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_fields.size()) return {};
    return m_rows[row][column];
}

void TDataset::setValueAt(int row, int column, const QVariant& v) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_fields.size())
        fail(QStringLiteral("%1: no cell at row %2, column %3").arg(m_name).arg(row).arg(column));
    m_rows[row][column] = ConvertToField(m_fields[column], v);
}

void TDataset::setCurrentRow(int row) {
    m_current = (row >= 0 && row < rowCount()) ? row : -1;
    m_pastEnd = false;
}

bool TDataset::first() {
    m_current = isEmpty() ? -1 : 0;
    m_pastEnd = false;
    return !isEmpty();
}

bool TDataset::last() {
    m_current = rowCount() - 1;
    m_pastEnd = false;
    return !isEmpty();
}

bool TDataset::next() {
    if (m_current >= 0 && m_current + 1 < rowCount()) {
        ++m_current;
        m_pastEnd = false;
        return true;
    }
    // So that "while (!t.eof()) { ...; t.next(); }" ends, and the last row stays readable.
    m_pastEnd = true;
    return false;
}

QVariant TDataset::fieldByName(const QString& name) const { return value(m_current, name); }

void TDataset::setField(const QString& name, const QVariant& v) {
    if (m_current < 0 || m_current >= rowCount()) fail(QStringLiteral("%1 has no current row").arg(m_name));
    setValue(m_current, name, v);
}

QString TDataset::asString(const QString& name) const {
    const QVariant v = fieldByName(name);
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

qint64 TDataset::asInt(const QString& name) const {
    const QVariant v = fieldByName(name);
    if (v.isNull()) return 0;
    if (v.metaType().id() == QMetaType::QString) {
        if (const auto n = ServerInt(v.toString())) return *n;
        fail(QStringLiteral("%1: not an integer: %2").arg(name, v.toString().left(40)));
    }
    if (v.metaType().id() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

double TDataset::asFloat(const QString& name) const {
    const QVariant v = fieldByName(name);
    if (v.isNull()) return 0;
    if (v.metaType().id() == QMetaType::QString) {
        if (const auto d = ServerFloat(v.toString())) return *d;
        fail(QStringLiteral("%1: not a number: %2").arg(name, v.toString().left(40)));
    }
    return v.toDouble();
}

bool TDataset::locate(const QString& name, const QVariant& v) {
    const int column = fieldIndex(name);
    if (column < 0) fail(QStringLiteral("%1 has no field %2").arg(m_name, name));
    QVariant wanted;
    try {
        wanted = ConvertToField(m_fields[column], v);
    } catch (const SqlError&) {
        return false;  // "abc" is no id of any row
    }
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant& have = m_rows[row][column];
        if (have.isNull() != wanted.isNull()) continue;
        if (have.isNull() || have == wanted) {
            m_current = row;
            m_pastEnd = false;
            return true;
        }
    }
    return false;
}

QString TDataset::displayText(int row, const QString& name) const {
    const int column = fieldIndex(name);
    if (column < 0) fail(QStringLiteral("%1 has no field %2").arg(m_name, name));
    return displayTextAt(row, column);
}

QString TDataset::displayTextAt(int row, int column) const {
    const QVariant v = valueAt(row, column);
    if (v.isNull()) return {};
    const FieldDef& f = m_fields[column];
    switch (f.type) {
        case FieldType::Integer:
            return QString::number(v.toLongLong());
        case FieldType::Float:
            if (f.displayFormat == QLatin1String("#,0.00")) return FormatMoney(v.toDouble());
            if (f.displayFormat == QLatin1String("#,0.000")) return FormatQuantity(v.toDouble());
            return regionalGeneral(v.toDouble());
        case FieldType::DateTime:
            if (f.displayFormat == QLatin1String("dd/mm/yyyy")) return FormatDate(v.toDateTime().date());
            return FormatDateTime(v.toDateTime());
        case FieldType::Text: {
            const QString text = v.toString();
            // Only a stored phone of 11 digits takes the mask; "S/T" and the like show as they are.
            if (f.phoneMask && text.size() == 11 && OnlyDigits(text) == text)
                return ApplyMask(QStringLiteral("(##) #####-####"), text);
            return text;
        }
    }
    return v.toString();
}

}  // namespace ovreta
