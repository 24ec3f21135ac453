#pragma once

#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace orbex::engine {

// The rows a report prints. A pipeline reads data that its owner has already opened; it never
// opens or closes anything itself. Values: an invalid QVariant is NULL, date-times are
// QDateTime (wall-clock values are best given as Qt::UTC: no time-zone look-ups), numbers
// double or qint64, everything else text.
class DataPipeline
{
public:
    virtual ~DataPipeline() = default;

    virtual void first() = 0; // back to the first row
    virtual bool eof() const = 0;
    virtual void next() = 0;
    virtual int fieldIndex(const QString& name) const = 0; // case-insensitive; -1 when absent
    virtual QVariant value(int index) const = 0;

    QVariant fieldValue(const QString& name) const;
};

// Rows held in memory: tests, benchmarks and reports built from computed data.
class MemoryPipeline : public DataPipeline
{
public:
    explicit MemoryPipeline(const QStringList& fields = {}) : m_fields(fields) { }

    void setFields(const QStringList& fields) { m_fields = fields; }
    void addRow(const QVariantList& row) { m_rows.push_back(row); }
    void clear()
    {
        m_rows.clear();
        m_pos = 0;
    }
    int rowCount() const { return int(m_rows.size()); }

    void first() override { m_pos = 0; }
    bool eof() const override { return m_pos >= m_rows.size(); }
    void next() override
    {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    int fieldIndex(const QString& name) const override;
    QVariant value(int index) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    size_t m_pos = 0;
};

} // namespace orbex::engine
