#pragma once

#include <string>
#include <vector>

namespace orbex::server {

// One statement of an Oracle-dialect script and the line (from 1) where it starts.
struct ScriptStatement
{
    std::string text;
    int line = 1;
};

// Splits a script as SQL*Plus reads it: a statement ends with ";" (outside quotes and
// comments) or with a line holding only "/"; a PL/SQL block (BEGIN, DECLARE, CREATE
// PROCEDURE/FUNCTION/PACKAGE/TRIGGER) keeps its inner ";" and ends with a line holding only
// "/". The end of the text ends the last statement. Comments between statements are skipped,
// those inside one stay; the
// ";" that ends a plain statement is dropped, a block keeps its text up to the "/".
std::vector<ScriptStatement> splitScript(const std::string& script);

} // namespace orbex::server
