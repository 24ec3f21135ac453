#pragma once

namespace orbex::server {

// A number held as text, read as the session reads a text column or a routine's text argument
// asked for as a number: blanks around it are allowed; anything else that is not part of the
// number (or no number at all) fails with ORA-01722, as Oracle's implicit conversion does.
double numberFromText(const char* text);

} // namespace orbex::server
