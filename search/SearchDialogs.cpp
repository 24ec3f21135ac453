/*
 * Gives the shared search dialog pointers their storage, null before any dynamic initialiser runs.
 */
#include "search/SearchDialogs.h"

namespace orbex {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

} // namespace orbex
