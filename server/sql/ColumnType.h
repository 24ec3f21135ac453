#pragma once

namespace orbex::server {

// The type of a result column or value, as the translator infers it and a statement reports
// it: Integer and Number are both Oracle NUMBER, Date is days since 30/12/1899.
enum class ColumnType { Unknown, Integer, Number, Text, Date, Blob };

} // namespace orbex::server
