// The texts a record source shows the user when a record was not saved.
#pragma once

#include <QString>

#include "jet/database.h"

namespace sourcemessages {

// The fields of the unique indexes that a refused write touched ("PART_ID"), or empty.
QString uniqueFields(const jet::TableDef& def, const jet::NamedValues& written);

// What the user can do after a refusal.
enum class Then { kCorrectOrEscape, kCorrectOrGiveUpNew, kLost };
// The whole message: the table, the field and reason, and what the user can do.
QString refusal(const QString& table, const QString& field, const QString& reason, Then then);

}  // namespace sourcemessages
