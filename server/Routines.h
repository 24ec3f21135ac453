#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orbex::server {

// The calculations behind the server routines, apart from the session that runs them.

// ETIQUETA_LOTE: the printable lot number. The format is read letter run by letter run:
//   DD day, MM month, AA or AAAA year (its last digits), JJJ day of the year,
//   PPPPP product code, SSS lot sequence: each padded with zeros on the left to the run's
//   length (a longer product code or sequence is kept whole); any other character,
//   lower-case letters included, is copied as it stands.
// An empty format gives the default "DDMMAA-PPPPP-SSS". Nothing (NULL) when the date,
// product code or sequence is missing.
inline constexpr const char* kDefaultLotFormat = "DDMMAA-PPPPP-SSS";
std::optional<std::string> etiquetaLote(std::optional<double> dataLote,
                                        const std::optional<std::string>& codigoProduto,
                                        std::optional<double> sequenciaLote,
                                        const std::optional<std::string>& formatacaoLote);

// mensagem_erro: the user's wording of an error text. The first "ORA-NNNNN" in the text
// picks the wording (wordingOf gives the stored one, or nothing); "{mensagem}" in a wording
// stands for the error's own text after the code. Application errors (ORA-20000 to
// ORA-20999) already carry the user's text and give it unchanged; an unknown code gives a
// general wording that keeps the code; a text without a code is given back trimmed.
std::string mensagemErro(const std::string& text,
                         const std::function<std::optional<std::string>(int code)>& wordingOf);

} // namespace orbex::server
