/*
 * Cuts an SQL script into single statements, each with the line it starts on. splitScript
 * alternates between two states: skipping what lies between statements, and scanning one statement
 * to its end. startsBlock decides which end applies: a plain statement stops at ";" or at a line
 * holding only "/", a PL/SQL block only at such a line, and either one at the end of the script.
 * Both states use sql::skipAt to pass over comments, and the line count is kept up to date across
 * everything skipped.
 */
#include "server/ScriptSplitter.h"

#include <cctype>

#include "server/sql/Ascii.h"
#include "server/sql/SqlScanner.h"

namespace orbex::server {

namespace {

// Expects lineStart to be the start of a line and does not check it. lineEnd is set only on
// success.
bool isSlashLine(const std::string& s, std::size_t lineStart, std::size_t& lineEnd)
{
    std::size_t i = lineStart;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i >= s.size() || s[i] != '/')
        return false;
    ++i;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
        ++i;
    // Other text after the slash, as in "/ 2", makes it part of an expression and not a
    // terminator.
    if (i < s.size() && s[i] != '\n')
        return false;
    lineEnd = i; // at the '\n' or the end
    return true;
}

// Moves i past the word, so repeated calls read successive words. The result is empty, with only
// blanks passed, when something other than a letter, digit or underscore comes next.
std::string upperWord(const std::string& s, std::size_t& i)
{
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    std::string word;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
        word += sql::asciiUpper(s[i++]);
    return word;
}

// Whether the statement starting at i (past its leading comments) is a PL/SQL block.
bool startsBlock(const std::string& s, std::size_t i)
{
    std::string word = upperWord(s, i);
    if (word == "BEGIN" || word == "DECLARE")
        return true;
    if (word != "CREATE")
        return false;
    word = upperWord(s, i);
    if (word == "OR") {
        upperWord(s, i); // REPLACE
        word = upperWord(s, i);
    }
    // "CREATE PACKAGE BODY" needs no case of its own, because PACKAGE already decides it.
    return word == "PROCEDURE" || word == "FUNCTION" || word == "PACKAGE" || word == "TRIGGER"
           || word == "TYPE";
}

bool isComment(sql::SqlSkip::Kind kind)
{
    return kind == sql::SqlSkip::Kind::LineComment || kind == sql::SqlSkip::Kind::BlockComment;
}

int newlinesIn(const std::string& s, std::size_t begin, std::size_t end)
{
    int count = 0;
    for (std::size_t k = begin; k < end; ++k)
        count += s[k] == '\n';
    return count;
}

std::string trimmedRight(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

} // namespace

std::vector<ScriptStatement> splitScript(const std::string& s)
{
    std::vector<ScriptStatement> statements;
    std::size_t i = 0;
    int line = 1;
    const std::size_t n = s.size();

    auto atLineStart = [&](std::size_t pos) { return pos == 0 || s[pos - 1] == '\n'; };

    while (i < n) {
        // Between statements: blanks, comments and stray "/" lines.
        if (s[i] == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        std::size_t slashEnd = 0;
        if (atLineStart(i) && isSlashLine(s, i, slashEnd)) {
            // Stops at the newline, not after it, so that the branch above counts that line
            // exactly once.
            i = slashEnd;
            continue;
        }
        if (const auto skip = sql::skipAt(s, i); skip && isComment(skip->kind)) {
            line += newlinesIn(s, i, skip->end);
            i = skip->end;
            continue;
        }
        if (s[i] == ';') { // an empty statement
            ++i;
            continue;
        }

        // A statement starts here.
        const std::size_t start = i;
        // Saved now, because line moves on while the statement is scanned.
        const int startLine = line;
        const bool block = startsBlock(s, i);
        // These defaults cover a last statement without a terminator: it takes the rest of the
        // script, and the outer loop ends.
        std::size_t end = n;    // end of the statement's text
        std::size_t resume = n; // where scanning continues
        while (i < n) {
            const char c = s[i];
            if (c == '\n') {
                ++line;
                ++i;
                std::size_t lineEnd = 0;
                if (i < n && isSlashLine(s, i, lineEnd)) {
                    // The slash line stays out of the text, and trimmedRight removes the newline
                    // before it.
                    end = i;
                    resume = lineEnd;
                    break;
                }
                continue;
            }
            // A ";" or a line of "/" inside a comment, literal or quoted name ends nothing.
            if (const auto skip = sql::skipAt(s, i)) {
                // A skipped literal or comment may span several lines, and their newlines never
                // reach the branch above.
                line += newlinesIn(s, i, skip->end);
                i = skip->end;
                continue;
            }
            if (c == ';' && !block) {
                end = i;
                resume = i + 1;
                break;
            }
            ++i;
        }
        std::string text = trimmedRight(s.substr(start, end - start));
        if (!text.empty())
            statements.push_back({std::move(text), startLine});
        i = resume;
    }
    return statements;
}

} // namespace orbex::server
