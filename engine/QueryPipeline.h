#pragma once

#include <vector>

#include "engine/Pipeline.h"

namespace orbex::db {
class Query;
class Field;
} // namespace orbex::db

namespace orbex::engine {

// The rows of an open orbex::db::Query. The query must be open when the report runs (a
// closed one is a ReportError); first() rewinds it, so a second run prints the same rows.
// The pipeline does not own the query.
class QueryPipeline : public DataPipeline
{
public:
    explicit QueryPipeline(db::Query* query = nullptr) : m_query(query) { }

    void setQuery(db::Query* query)
    {
        m_query = query;
        m_fields.clear();
    }
    db::Query* query() const { return m_query; }

    void first() override;
    bool eof() const override;
    void next() override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int index) const override;

private:
    void checkOpen() const;

    db::Query* m_query = nullptr;
    mutable std::vector<db::Field*> m_fields;
};

} // namespace orbex::engine
