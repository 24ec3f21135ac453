#pragma once

#include <string>

namespace orbex::test {

// A small plant whose report results are worked out by hand (see Fixture.cpp): three
// companies, lines of several kinds, three products, two PCP tables of line 1 and one of
// line 2, four lots and eight pre-labels around the range 01/03/2024 to 03/03/2024.
// User TESTE may see companies 1 and 2. Role ORBEX_USER's password is "SenhaDoTeste1".
void buildFixture(const std::string& file);
// The same plant, built once per test program and copied to file.
void copyFixture(const std::string& file);

inline constexpr const char* kFixtureRolePassword = "SenhaDoTeste1";

// Days since 30/12/1899 of "DD/MM/YYYY[ HH24:MI[:SS]]".
double day(const char* text);

} // namespace orbex::test
