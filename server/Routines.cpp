/*
 * Builds the text results of two server routines from plain values, with no database access of its
 * own. etiquetaLote walks a format in runs of equal letters and fills each run from the date,
 * product or sequence. mensagemErro finds an Oracle error code in a text and chooses between the
 * error's own words, a wording supplied by the caller's wordingOf and a general sentence.
 */
#include "server/Routines.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "server/OracleDate.h"

namespace orbex::server {

namespace {

// Never cuts: "7" at width 3 gives "007", while "1234" at width 3 stays "1234".
std::string padded(const std::string& digits, std::size_t width)
{
    return digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits;
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::optional<std::string> etiquetaLote(std::optional<double> dataLote,
                                        const std::optional<std::string>& codigoProduto,
                                        std::optional<double> sequenciaLote,
                                        const std::optional<std::string>& formatacaoLote)
{
    if (!dataLote || !codigoProduto || !sequenciaLote)
        return std::nullopt;
    const CivilDateTime date = fromDays(*dataLote);
    const std::string product = trimmed(*codigoProduto);
    // Rounded to an integer first, since to_string on a double would add decimals: 7.0 must give
    // "7", not "7.000000".
    const std::string sequence = std::to_string(std::llround(*sequenciaLote));
    std::string format = formatacaoLote ? trimmed(*formatacaoLote) : std::string();
    if (format.empty())
        format = kDefaultLotFormat;

    // With the default format, 5 March 2024, product "42" and sequence 7 give "050324-00042-007".
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const char letter = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == letter)
            ++run;
        switch (letter) {
        case 'D': out += padded(std::to_string(date.day), run); break;
        case 'M': out += padded(std::to_string(date.month), run); break;
        case 'J': out += padded(std::to_string(dayOfYear(date)), run); break;
        case 'P': out += padded(product, run); break;
        case 'S': out += padded(sequence, run); break;
        case 'A': {
            const std::string year = padded(std::to_string(date.year), 4);
            // A run shorter than the year keeps its last digits: for 2024, "AA" gives "24" and
            // "AAAA" gives "2024". A longer run pads on the left, so six letters give "002024".
            out += run >= year.size() ? padded(year, run) : year.substr(year.size() - run);
            break;
        }
        default: out.append(run, letter); break;
        }
        i += run;
    }
    return out;
}

std::string mensagemErro(const std::string& text,
                         const std::function<std::optional<std::string>(int code)>& wordingOf)
{
    // The first "ORA-" followed by five digits.
    std::size_t at = std::string::npos;
    for (std::size_t pos = text.find("ORA-"); pos != std::string::npos;
         pos = text.find("ORA-", pos + 1)) {
        // Makes sure five characters follow "ORA-" before the loop reads them. A failed candidate
        // only moves the search on, so in "ORA-1: ORA-00942: x" the second one is found.
        bool digits = pos + 9 <= text.size();
        for (std::size_t k = pos + 4; digits && k < pos + 9; ++k)
            digits = std::isdigit(static_cast<unsigned char>(text[k])) != 0;
        if (digits) {
            at = pos;
            break;
        }
    }
    if (at == std::string::npos)
        return trimmed(text);

    const int code = std::stoi(text.substr(at + 4, 5));
    std::size_t restBegin = at + 9;
    if (restBegin < text.size() && text[restBegin] == ':')
        ++restBegin;
    // Only the rest of the code's own line is kept, so further error lines stacked below it are
    // dropped. If the text ends at the code, restBegin equals its size and substr gives an empty
    // string.
    std::size_t restEnd = text.find_first_of("\r\n", restBegin);
    const std::string own = trimmed(text.substr(
        restBegin, restEnd == std::string::npos ? std::string::npos : restEnd - restBegin));
    // An application error without text of its own falls through to the wordings below.
    if (code >= 20000 && code <= 20999 && !own.empty())
        return own;

    if (std::optional<std::string> wording = wordingOf(code)) {
        std::string result = *wording;
        const std::string marker = "{mensagem}";
        // The search resumes after the inserted text, so an error text that itself contains the
        // marker is not expanded again and cannot loop forever.
        for (std::size_t pos = result.find(marker); pos != std::string::npos;
             pos = result.find(marker, pos + own.size()))
            result.replace(pos, marker.size(), own);
        return result;
    }
    char codeText[16];
    // Puts back the leading zeros that stoi dropped: 942 becomes "ORA-00942".
    std::snprintf(codeText, sizeof codeText, "ORA-%05d", code);
    std::string result = std::string("Erro não previsto no banco de dados (") + codeText + ")";
    if (!own.empty())
        result += ": " + own;
    return result + ". Informe o suporte técnico.";
}

} // namespace orbex::server
