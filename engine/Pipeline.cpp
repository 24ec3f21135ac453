/*
 * Looks columns up by name and reads cells by index for rows held in memory; an unknown name, a
 * short row or a finished pipeline reads as an invalid QVariant.
 */
#include "engine/Pipeline.h"

namespace orbex::engine {

QVariant DataPipeline::fieldValue(const QString& name) const
{
    const int index = fieldIndex(name);
    return index < 0 ? QVariant() : value(index);
}

int MemoryPipeline::fieldIndex(const QString& name) const
{
    // With duplicate names the first one wins.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant MemoryPipeline::value(int index) const
{
    if (m_pos >= m_rows.size())
        return QVariant();
    const QVariantList& row = m_rows[m_pos];
    return index >= 0 && index < row.size() ? row.at(index) : QVariant();
}

} // namespace orbex::engine
