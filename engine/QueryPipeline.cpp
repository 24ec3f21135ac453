/*
 * Presents an open database query as report rows, passing movement straight through and turning
 * field values into the QVariant kinds the engine expects. first() starts a run and drops the
 * cached field pointers; the next value() collects them again, so cells are read by position
 * without a lookup.
 */
#include "engine/QueryPipeline.h"

#include <QDateTime>

#include "db/DateTime.h"
#include "db/Query.h"
#include "engine/ReportError.h"

namespace orbex::engine {

void QueryPipeline::checkOpen() const
{
    // A null query counts as closed, so both cases raise the same error.
    if (!m_query || !m_query->isActive())
        throw ReportError(QStringLiteral("A consulta do relatório não está aberta."));
}

void QueryPipeline::first()
{
    checkOpen();
    // Pointers kept from an earlier run may not belong to the query's present fields.
    m_fields.clear();
    m_query->first();
}

bool QueryPipeline::eof() const
{
    checkOpen();
    return m_query->eof();
}

void QueryPipeline::next()
{
    checkOpen();
    m_query->next();
}

int QueryPipeline::fieldIndex(const QString& name) const
{
    checkOpen();
    db::Field* field = m_query->findField(name);
    return field ? field->index() : -1;
}

QVariant QueryPipeline::value(int index) const
{
    if (m_fields.empty()) {
        const int count = m_query->fieldCount();
        m_fields.reserve(count);
        for (int i = 0; i < count; ++i)
            m_fields.push_back(&m_query->field(i));
    }
    // An index of -1 from fieldIndex() ends here as NULL.
    if (index < 0 || index >= int(m_fields.size()))
        return QVariant();
    const db::Field& field = *m_fields[index];
    if (field.isNull())
        return QVariant();
    switch (field.dataType()) {
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
        // Wall-clock values without a zone: as UTC they format without any time-zone look-up
        // and never fall into a daylight-saving gap.
        return datetime::toQDateTime(field.asDateTime(), Qt::UTC);
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: return field.asLargeInt();
    case db::FieldType::Float: return field.asFloat();
    case db::FieldType::Boolean: return field.value();
    default: return field.asString();
    }
}

} // namespace orbex::engine
